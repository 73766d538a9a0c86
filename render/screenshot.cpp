/*
 * Turns a rendered frame into a PNG in two steps: the pixels are copied out of GL into a
 * PixelImage, then encoded and saved with no further use of GL. The first step needs the context
 * current and the frame not yet swapped.
 */
#include "render/screenshot.h"

#include <cstring>

#include "platform/engine/whole_file.h"
#include "render/gl.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace kb::render {

PixelImage ReadFramebuffer(int width, int height) {
  PixelImage image;
  image.width = width;
  image.height = height;
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<unsigned char> bottomUp(row * static_cast<size_t>(height));
  // The buffer has no gaps between rows, so GL must add none: under an alignment of 8, a width of
  // 3 would take 16 bytes a row instead of 12.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  image.rgba.resize(bottomUp.size());
  // GL hands over the bottom row first, so the rows are copied in reverse: at height 3, y = 0
  // takes source row 2.
  for (int y = 0; y < height; ++y)
    std::memcpy(&image.rgba[static_cast<size_t>(y) * row],
                &bottomUp[static_cast<size_t>(height - 1 - y) * row], row);
  // The window has no use for alpha; a PNG viewer would show it as holes.
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

PngWrite WritePng(const PixelImage& image, const std::filesystem::path& file, std::string* error) {
  if (image.width <= 0 || image.height <= 0) {
    if (error) *error = file.string() + ": the frame is empty";
    return PngWrite::NoPicture;
  }
  // Encoded in memory first: the file is then written whole, or not at all.
  std::string png;
  const auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  if (stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(),
                             image.width * 4) == 0) {
    if (error) *error = "cannot encode the picture for " + file.string();
    return PngWrite::NoPicture;
  }
  // An empty answer means success; `error` may be null, and is left alone when the file is
  // written.
  if (const std::string why = WriteWholeFile(file, png); !why.empty()) {
    if (error) *error = "cannot write " + file.string() + ": " + why;
    return PngWrite::FileFailed;
  }
  return PngWrite::Written;
}

}  // namespace kb::render
