#pragma once
// What one frame draws, gathered from a read-only walk of the loaded scenes: mesh instances
// sorted into batches (one draw call each), the sun, world text labels and the camera's view.
// No GL here: the walk runs and can be checked without a window.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/graphics/looks.h"

namespace kb {
class AudioSource;
class Engine;
class GameObject;
class ParticleSystem;
class Transform;
}  // namespace kb

namespace kb::render {

// Per-instance data as the lit shader reads it: model matrix (column-major), the normal matrix
// (inverse transpose of the model's 3 x 3, column-major) and the material colour.
struct MeshInstance {
  float model[16];
  float normal[9];
  float color[4];
};

struct MeshItem {
  PrimitiveMesh mesh = PrimitiveMesh::Cube;
  const std::string* texture = nullptr;  // the material's texture path, or nullptr
  bool castShadows = true;
  bool transparent = false;
  bool faded = false;    // opaque, but blended thin: it stands between the camera and the subject
  bool subject = false;  // part of what the view follows (the gun)
  float viewDepth = 0;   // distance along the camera's view, for back-to-front blending
  MeshInstance instance;
};

// A run of items that share mesh, texture, blending and shadow casting: one instanced call.
struct Batch {
  PrimitiveMesh mesh;
  const std::string* texture;
  bool transparent;
  bool castShadows;
  bool faded;      // blended only to keep the subject in sight: still casts its shadow
  uint32_t first;  // index into DrawList::items
  uint32_t count;
};

struct Sun {
  Vector3 direction{0.35f, -0.8f, 0.45f};  // the way the light travels (unit)
  Color color = Color::white();
  float intensity = 1.0f;
  bool shadows = true;
  bool fromScene = false;  // false: the scene has no light and this default is used
};

// A look scaled about its object's origin for one frame (a struck block's pop).
struct ScalePop {
  const GameObject* object;
  float scale;
};

// A camera-facing spark of a burst, drawn glowing over the scene.
struct Spark {
  Vector3 position;
  float size;  // world units across
  Color color;
};

// Text that rises over the scene, in screen pixels (y up), centred on (x, y).
struct ScreenLabel {
  std::string_view text;  // kept by the effect that made it, for the frame
  float x, y;
  float pixels;  // line height
  Color color;
};

struct EffectItems {
  std::vector<Spark> sparks;
  std::vector<ScreenLabel> labels;
  float edgeFlash = 0;  // 0..1: how strongly the screen's edges glow red
  void Clear() {
    sparks.clear();
    labels.clear();
    edgeFlash = 0;
  }
};

struct TextItem {
  Matrix4x4 world;  // the label's object, scale included
  const std::string* text;
  float fontSize;
  Color color;
  TextAlignment alignment;
  float viewDepth;
};

struct View {
  bool hasCamera = false;
  Matrix4x4 viewMatrix;  // world to camera space (looking down -z)
  Matrix4x4 projection;
  Vector3 position;
  Vector3 forward{0, 0, 1};
  float fieldOfView = 60;  // vertical, degrees, as drawn on this screen
  float nearClip = 0.3f;
  float farClip = 1000;
  Color background{0.19f, 0.3f, 0.47f, 1};
};

// The subject of the view (the gun) and the surface right below it, for the marks that make its
// height read: a soft contact shadow on that surface and a faint line down to it.
struct SubjectMarks {
  bool hasSubject = false;
  Vector3 position;  // the subject's world position
  bool hasGround = false;
  float groundY = 0;   // the top of what lies below the subject
  int fadedItems = 0;  // meshes blended thin because they stood in front of it
};

class DrawList {
 public:
  // Clears and refills from the engine's active and persistent scenes and the main camera.
  // Only active objects with enabled looks count. Keeps its capacity between frames. `pops`
  // scale objects' looks (and their children's) about their own origin, for this frame only.
  void Gather(Engine& engine, std::span<const ScalePop> pops = {});

  const std::vector<MeshItem>& items() const { return _items; }
  const std::vector<Batch>& batches() const { return _batches; }
  const std::vector<TextItem>& texts() const { return _texts; }
  // Visible particle effects and every enabled sound source, valid until the frame's destroys.
  const std::vector<const ParticleSystem*>& particles() const { return _particles; }
  const std::vector<const AudioSource*>& sounds() const { return _sounds; }
  const Sun& sun() const { return _sun; }
  const View& view() const { return _view; }
  const SubjectMarks& subjectMarks() const { return _marks; }
  // The looks of the moments of play, added after the walk (see feedback_effects.h).
  const EffectItems& effects() const { return _effects; }
  EffectItems& effects() { return _effects; }
  // Moves the view sideways and up in the camera's own axes (a shake), after Gather.
  void OffsetView(Vector3 cameraSpace);

 private:
  void Walk(const GameObject& object, const Matrix4x4& parentWorld, bool inSubject);
  void AddMeshes(const GameObject& object, const Matrix4x4& world, bool inSubject);
  void SortAndBatch();

  std::vector<MeshItem> _items;
  std::vector<Batch> _batches;
  std::vector<TextItem> _texts;
  std::vector<const ParticleSystem*> _particles;
  std::vector<const AudioSource*> _sounds;
  Sun _sun;
  View _view;
  std::span<const ScalePop> _pops;
  const Transform* _subject = nullptr;
  SubjectMarks _marks;
  EffectItems _effects;
};

// The normal matrix of a model matrix: the inverse transpose of its 3 x 3 part, up to a positive
// factor (the shader normalises), so non-uniform scale keeps normals perpendicular and a mirrored
// object keeps them pointing out.
void NormalMatrix(const Matrix4x4& model, float out[9]);

}  // namespace kb::render
