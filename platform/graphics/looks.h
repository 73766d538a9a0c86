#pragma once
// Looks of scene objects. Nothing here draws: the window's renderer reads these components each
// frame from a read-only walk of the scene.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kb {

// The built-in unit meshes, centred on the object's origin: a cube of side 1, a sphere and a
// cylinder of diameter 1 and height 1 along y, a capsule of diameter 1 and height 2 along y, and a
// 1 x 1 plane facing +y. Scale the object to size them.
enum class PrimitiveMesh { Cube, Sphere, Capsule, Cylinder, Plane };
const EnumInfo& DescribeEnum(PrimitiveMesh);

// One material slot: a base colour (alpha below 1 blends), optionally multiplied by a texture
// (a path under assets/).
struct Material {
  Color color = Color::white();
  std::string texture;
  bool operator==(const Material&) const = default;
};
const StructInfo& DescribeStruct(const Material*);

class MeshRenderer final : public Component {
  KB_COMPONENT(MeshRenderer)

 public:
  // One default material, in a list that takes the room of a renderer gone when one waits, or
  // for a reserved copy the room set aside with it: copies made in play (bullets) take nothing
  // from the heap for it.
  MeshRenderer();
  ~MeshRenderer() override;
  // Sets aside `count` more such lists, for renderers that play will make (reserved copies).
  static void SetAsideMaterialLists(size_t count);

  PrimitiveMesh mesh = PrimitiveMesh::Cube;
  // The first material draws the mesh; further slots are kept for content that authors them.
  std::vector<Material> materials;
  bool castShadows = true;
};

enum class LightType { Directional };
const EnumInfo& DescribeEnum(LightType);

// The scene's sun: it shines along the object's forward (+z) axis.
class Light final : public Component {
  KB_COMPONENT(Light)

 public:
  LightType type = LightType::Directional;
  Color color = Color::white();
  float intensity = 1.0f;
  bool shadows = true;
};

enum class TextAlignment { Left, Center, Right };
const EnumInfo& DescribeEnum(TextAlignment);

// A text label in the world (the multiplier blocks' "x5"). It faces along the object's -z axis,
// towards a camera looking down +z; fontSize is the height of a line in world units at scale 1.
class TextMesh final : public Component {
  KB_COMPONENT(TextMesh)

 public:
  std::string text;
  float fontSize = 1.0f;
  Color color = Color::white();
  TextAlignment alignment = TextAlignment::Center;
};

}  // namespace kb
