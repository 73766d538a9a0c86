#pragma once
// The inspector's windows over the scene: the tree of live objects, the selected object's
// transform and components (edited through devtools/component_editor), and the engine state.
// Only ImGui drawing lives here; what an edit does is the editor's.
#include <map>
#include <string>
#include <utility>

#include "platform/engine/object.h"

namespace kb {
class Engine;
class GameObject;
class Component;
class DataAsset;
struct FieldInfo;
}  // namespace kb

namespace kb::devtools {

class FrameGate;
struct FieldRow;

class ScenePanels {
 public:
  void DrawTree(Engine& engine);
  void DrawSelected(Engine& engine);

  void Select(GameObject* object);
  GameObject* selected() const { return _selected.Get(); }
  // A data asset (a catalogue, a settings record) instead of an object.
  void SelectAsset(DataAsset* asset);
  Object* selectedAsset() const { return _selectedAsset.GetObject(); }
  // The last refusal of an edit (empty after a good one).
  const std::string& message() const { return _message; }

 private:
  void DrawObjectHeader(Engine& engine, GameObject& object);
  void DrawTransform(GameObject& object);
  void DrawField(Engine& engine, Object& owner, const FieldRow& row);
  void DrawTextField(Engine& engine, Object& owner, const FieldRow& row);
  void DrawReference(Engine& engine, Object& owner, const FieldRow& row);
  void DrawMask(Engine& engine, Object& owner, const FieldRow& row);
  void DrawAsset(Engine& engine, Object& asset);
  void DrawAssetList(Engine& engine);
  bool DrawText(const void* owner, const FieldInfo& field, const std::string& current, std::string& typed);
  void Report(const std::string& refusal);

  Ref<GameObject> _selected;
  RefBase _selectedAsset;
  std::string _message;
  std::string _filter;
  // What the tree lists: the running scene, the loaded templates or the loaded data assets.
  int _list = 0;
  // Text being typed into a field, by owner and field, kept until Enter applies it.
  std::map<std::pair<const void*, const void*>, std::string> _typing;
};

void DrawEngineState(Engine& engine, FrameGate& gate);

class Inspector;
// The scene's windows in the inspector, laid out for a portrait window: the tree and the engine
// state across the top, the selected object along the bottom, the middle clear for the course.
void AddScenePanels(Inspector& inspector, ScenePanels& scene, FrameGate& gate);

}  // namespace kb::devtools
