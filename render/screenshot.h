#pragma once
// Reading back a finished frame and writing it as a PNG.
#include <filesystem>
#include <string>
#include <vector>

namespace kb::render {

// RGBA8 pixels, top row first (as image files and viewers have them).
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// The bound framebuffer's colour (the back buffer before the swap), width x height from (0, 0).
PixelImage ReadFramebuffer(int width, int height);
enum class PngWrite {
  Written,
  NoPicture,   // the frame is empty or cannot be encoded
  FileFailed,  // the file could not be written (a full disk, a folder, no permission)
};
// Anything but Written sets `error`, naming the file.
PngWrite WritePng(const PixelImage& image, const std::filesystem::path& file, std::string* error);

}  // namespace kb::render
