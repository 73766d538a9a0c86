#pragma once
// The inspector's scene tree: every live object of the running scene and of the objects kept
// across loads, in tree order, with what the list shows of each.
#include <string>
#include <vector>

namespace kb {
class Engine;
class GameObject;
}  // namespace kb

namespace kb::devtools {

struct SceneRow {
  GameObject* object = nullptr;
  int depth = 0;  // 0 for a root
  std::string name;
  std::string tag;
  int layer = 0;
  bool active = true;  // its own flag (a parent's may still hide it)
};

std::vector<SceneRow> SceneRows(Engine& engine);
// The templates loaded so far, as the loader keeps them: an edit of one reaches the copies made
// after it (a level's blocks as the next level is assembled), not those already in play.
std::vector<SceneRow> TemplateRows(Engine& engine);

}  // namespace kb::devtools
