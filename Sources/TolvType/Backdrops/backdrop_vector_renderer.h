#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>
#include <QImage>

class QColorSpace;
class QPainter;

namespace tolv::app {

// A procedural backdrop as the backdrop catalog describes it: a scene kind,
// five colours and the seed of the scenes that scatter stars or fibres.
struct BackdropVectorSpec {
  std::string kind;
  // "#RRGGBB" texts, checked only when the scene is drawn.
  std::vector<std::string> palette;
  std::uint32_t seed = 0;

  bool operator==(const BackdropVectorSpec&) const = default;
};

// The random numbers of the seeded scenes: a 32-bit linear congruential
// generator whose draws are fractions in [0, 1) with 24 significant bits. The
// scenes depend on its exact sequence, so it never changes.
class BackdropRandom {
 public:
  explicit BackdropRandom(std::uint32_t seed) : state_(seed) {}
  double next() {
    state_ = 1664525u * state_ + 1013904223u;  // modulo 2^32 by unsigned wrap-around
    return static_cast<double>(state_ >> 8) / 16777216.0;
  }

 private:
  std::uint32_t state_;
};

// Draws the procedural backdrops: each scene is laid out on a 960 × 720
// design canvas (origin top left, y down) and drawn straight at the pixel
// size asked for, cropped to cover it around a focus point, so a crop for a
// dense display is sharp rather than an upscaled bitmap. Rendering is a pure
// function of its inputs; any thread may render, several at once.
class BackdropVectorRenderer {
 public:
  static constexpr double kCanvasWidth = 960;
  static constexpr double kCanvasHeight = 720;
  // The drawable kinds; names compare exactly, case included.
  static constexpr std::array<std::string_view, 6> kinds{"aurora", "mist", "linen", "tide", "dusk", "garden"};
  using Palette = std::array<QColor, 5>;

  // sRGB, the colour space of every procedural picture.
  static const QColorSpace& space();

  // Opaque colours of "#RRGGBB" texts (either case; the six characters after
  // "#" are read as one unsigned hexadecimal number, so "#+12345" is 0x12345);
  // nothing when any text is not of that form.
  static std::optional<std::vector<QColor>> colors(std::span<const std::string> palette);

  // The scene of `spec` in a `width` × `height` pixel image (premultiplied
  // RGBA, sRGB), covering it around the focus (fractions of the canvas from
  // its left and top edges). Nothing for a kind outside `kinds`, a palette
  // that is not five valid colours, or an image that cannot be made.
  static std::optional<QImage> render(const BackdropVectorSpec& spec, int width, int height, double focusX,
                                      double focusY);

  // The scenes, in design-canvas coordinates on a prepared painter; each
  // restores any clip or transform it sets.
  static void aurora(QPainter& painter, const Palette& palette, std::uint32_t seed);
  static void mist(QPainter& painter, const Palette& palette);
  static void linen(QPainter& painter, const Palette& palette, std::uint32_t seed);
  static void tide(QPainter& painter, const Palette& palette);
  static void dusk(QPainter& painter, const Palette& palette, std::uint32_t seed);
  static void garden(QPainter& painter, const Palette& palette);
};

}  // namespace tolv::app
