#pragma once
// Material textures loaded from assets/ on first use (stb_image), kept for the whole run.
// A texture that is missing or unreadable is logged once, naming the file, and drawn white.
#include <map>
#include <string>

#include "render/gl_objects.h"

namespace kb {
class AssetDatabase;
}

namespace kb::render {

class TextureCache {
 public:
  TextureCache();
  GLuint Get(AssetDatabase& assets, const std::string& assetPath);
  GLuint white() const { return _white.id(); }

 private:
  Texture _white;
  std::map<std::string, Texture, std::less<>> _loaded;
};

// A texture filled from memory: RGBA8 pixels, the first row at v = 0.
Texture MakeRgbaTexture(int width, int height, const unsigned char* pixels, bool smooth);

}  // namespace kb::render
