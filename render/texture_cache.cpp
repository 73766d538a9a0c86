/*
 * Decodes image files into GL textures and hands out their ids by asset path, with a one-pixel
 * white texture standing in for failures. Get looks in the map first, then resolves, decodes and
 * uploads. A GL context must be current before a cache is constructed, since the constructor
 * already uploads.
 */
#include "render/texture_cache.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

#include "platform/engine/engine_core.h"
#include "platform/engine/log.h"

namespace kb::render {

Texture MakeRgbaTexture(int width, int height, const unsigned char* pixels, bool smooth) {
  Texture texture = MakeTexture();
  glBindTexture(GL_TEXTURE_2D, texture.id());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // The minifying filter chosen for smooth textures reads mip levels; without them the texture
  // would be incomplete and could not be sampled.
  if (smooth) glGenerateMipmap(GL_TEXTURE_2D);
  return texture;
}

TextureCache::TextureCache() {
  const unsigned char white[4] = {255, 255, 255, 255};
  _white = MakeRgbaTexture(1, 1, white, false);
}

GLuint TextureCache::Get(AssetDatabase& assets, const std::string& assetPath) {
  if (auto found = _loaded.find(assetPath); found != _loaded.end())
    return found->second ? found->second.id() : _white.id();
  // The empty slot goes in before anything can fail, so a bad path is found next time and answered
  // with white, without another file read or warning.
  Texture& slot = _loaded[assetPath];
  const auto file = assets.Resolve(assetPath);
  if (!file) {
    Log::Warning("texture " + assetPath + ": not a file under assets/; drawn without it");
    return _white.id();
  }
  int width = 0, height = 0, channels = 0;
  // Images are stored top row first and GL samples bottom row first: flip so v = 0 is the bottom.
  stbi_set_flip_vertically_on_load(1);
  // The 4 asks for RGBA whatever the file holds, which matches the upload format.
  unsigned char* pixels = stbi_load(file->string().c_str(), &width, &height, &channels, 4);
  if (!pixels) {
    Log::Warning("texture " + file->string() + ": " + stbi_failure_reason() + "; drawn without it");
    return _white.id();
  }
  slot = MakeRgbaTexture(width, height, pixels, true);
  stbi_image_free(pixels);
  return slot.id();
}

}  // namespace kb::render
