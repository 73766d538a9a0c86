/*
 * Flattens object hierarchies into rows by a depth-first walk: an object's row comes just before
 * those of its children.
 */
#include "devtools/scene_tree.h"

#include "platform/engine/engine_core.h"

namespace kb::devtools {
namespace {

void AddTree(GameObject& object, int depth, std::vector<SceneRow>& rows) {
  // The row keeps a plain pointer to the object, so it must not be followed once that object is
  // destroyed.
  rows.push_back({&object, depth, object.name(), object.tag(), object.layer(), object.activeSelf()});
  for (Transform* child : object.transform().children()) AddTree(child->gameObject(), depth + 1, rows);
}

}  // namespace

std::vector<SceneRow> SceneRows(Engine& engine) {
  std::vector<SceneRow> rows;
  for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
    for (GameObject* root : scene->rootObjects()) AddTree(*root, 0, rows);
  return rows;
}

std::vector<SceneRow> TemplateRows(Engine& engine) {
  std::vector<SceneRow> rows;
  for (GameObject* root : engine.templateHolder().rootObjects()) AddTree(*root, 0, rows);
  return rows;
}

}  // namespace kb::devtools
