#pragma once
// The files under assets/: which paths may be read, and reading them. Every authored file goes
// through here alike (project settings, scenes, templates, data assets, service settings): it
// must lie inside assets/ once symbolic links are followed, be a regular file, and be at most
// kMaxAssetFileBytes long.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kb::loader {

inline constexpr std::uintmax_t kMaxAssetFileBytes = 16u << 20;

// A path inside the assets folder, checked.
struct AssetPath {
  std::string relative;  // normalised, '/'-separated: the cache key
  std::string display;   // "assets/<relative>", used in messages
  std::filesystem::path full;
};

// The whole of any file with the same rules (a regular file, at most kMaxAssetFileBytes, never
// blocking on a pipe), for files read like authored ones from outside assets/ (a replay). Nothing,
// with the reason as Read gives it, when it cannot be had.
std::optional<std::string> ReadBoundedFile(const std::filesystem::path& file, std::string& reason);

class AssetFiles {
 public:
  explicit AssetFiles(std::filesystem::path root);

  // The checked path, or false with the reason it is refused: "empty path", "name too long",
  // "path leaves assets/".
  bool Locate(const std::string& assetPath, AssetPath& out, std::string& reason) const;
  // The whole file, or nothing with the reason: "file not found", "not a regular file",
  // "file too large (more than 16 MiB)", "cannot be read (<why>)". Never blocks on a pipe.
  std::optional<std::string> Read(const AssetPath& path, std::string& reason) const;

  const std::filesystem::path& root() const { return _root; }

 private:
  std::filesystem::path _root;           // as given
  std::filesystem::path _canonicalRoot;  // symlinks resolved, for the "stays inside" check
};

}  // namespace kb::loader
