#pragma once
// What the interface shows: images and text labels. Both are Graphics: they have a colour and
// may catch taps (raycastTarget). Nothing here draws; the window reads them.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/graphics/looks.h"

namespace kb {

class Graphic : public Component {
  KB_COMPONENT(Graphic)

 public:
  Color color = Color::white();
  // Whether a tap on it belongs to the interface (and may click a button above it).
  bool raycastTarget = true;

  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }

 protected:
  Graphic() = default;
};

// A picture: a sprite (a texture path under assets/, or empty for a plain quad of its colour)
// stretched over the element's rectangle, tinted by the colour.
class Image final : public Graphic {
  KB_COMPONENT(Image)

 public:
  std::string sprite;
  // Without a sprite: corners rounded with this radius, in the element's own pixels (at canvas
  // scale 1), drawn with smooth edges at any size. 0: square.
  float cornerRadius = 0;
};

// A text label in the element's rectangle: one or more lines of fontSize pixels (at canvas
// scale 1), aligned horizontally, centred vertically. Labels do not catch taps by default.
class Text final : public Graphic {
  KB_COMPONENT(Text)

 public:
  Text() { raycastTarget = false; }
  std::string text;
  int fontSize = 48;
  TextAlignment alignment = TextAlignment::Center;
  // A font file under assets/, or empty for the game's default font.
  std::string font;
  // A rim drawn around every glyph, so the text reads on a busy or light background; clear
  // (alpha 0): none.
  Color outline = Color::clear();
};

// Clips what its element's descendants show (and where they catch taps) to its own screen
// rectangle, axis-aligned: a loading bar's fill that slides in from outside the bar.
class RectMask final : public Component {
  KB_COMPONENT(RectMask)
};

}  // namespace kb
