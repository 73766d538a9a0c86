#pragma once
// Plumbing between the engine core and the asset loader / template copier. Not for game code.
#include <string>
#include <vector>

#include "platform/engine/engine_core.h"

namespace kb::internal {

// ---- provided by the engine core ----

// A new object in `scene` (at its root) that gets no hooks until AwakenSubtrees.
GameObject& CreateObjectSilently(Scene& scene, std::string name);
// Adds a component without running any hook.
Component& AddComponentSilently(GameObject& object, const TypeInfo& type);
void SetActiveSilently(GameObject& object, bool active);
void SetEnabledSilently(Component& component, bool enabled);
// Moves a root object (with its subtree) into another scene.
void MoveRootToScene(GameObject& root, Scene& scene);
// Awake for every component of these subtrees that is active in the hierarchy (all of them
// before anything else runs), then OnEnable; their Start comes in the next Start phase.
void AwakenSubtrees(const std::vector<GameObject*>& roots);
void AwakenSubtree(GameObject& root);
// Destroys the subtree now without any hook (a half-built scene or template that failed to load).
void DiscardSilently(GameObject& root);

// ---- provided by the asset loader ----

// Builds the objects of a scene file into `scene` without running hooks.
// On error nothing of the file remains in `scene` and the result names file and JSON pointer.
// `listedAt`: the place in the project settings that names the scene ("/scenes/0"), where a
// path that is refused or cannot be read is reported; empty when the scene was asked for by path.
LoadResult BuildSceneFile(Engine& engine, const std::string& assetPath, Scene& scene,
                          const std::string& listedAt = "");
// Parses the project settings file; on error `settings` keeps its defaults.
LoadResult ParseProjectSettings(const std::string& text, const std::string& displayPath,
                                ProjectSettings& settings);
// Deep copy with references remapped (Instantiate is built on it). The copy is placed in
// `scene`, not awoken.
GameObject& CopyTree(const GameObject& original, Scene& scene);

}  // namespace kb::internal
