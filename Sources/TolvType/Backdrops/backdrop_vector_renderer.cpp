/*
 * Paints procedural pictures from a scene name, five colours and a seed, straight into an image of
 * the requested size. render checks its input, sets up a painter that maps the design canvas onto
 * the pixels, then picks the scene from a table indexed like `kinds`. The scenes share the small
 * helpers for gradients, fills and strokes and layer their shapes from back to front, so the order
 * of their calls is part of the picture. The seeded scenes each start a generator of their own, so
 * no mutable state passes between calls.
 */
#include "TolvType/Backdrops/backdrop_vector_renderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>

#include <QColorSpace>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "TolvType/Backdrops/backdrop_cover.h"

namespace tolv::app {
namespace {

using Palette = BackdropVectorRenderer::Palette;

std::optional<QColor> colorOf(std::string_view text) {
  if (text.size() != 7 || text.front() != '#') return std::nullopt;
  auto digits = text.substr(1);
  // The one sign an unsigned number may carry.
  if (digits.front() == '+') digits.remove_prefix(1);
  std::uint32_t value = 0;
  // Parsing stops at the first character that is no hexadecimal digit, so the test of `end` is
  // what rejects "#12345G" or "#0x1234".
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // Splits the number by bytes: "#1A2B3C" reads as 0x1A2B3C and gives 26, 43 and 60.
  return QColor(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>(value & 0xFF));
}

// Replaces the alpha instead of multiplying it; the colour comes by value, so the palette entry
// keeps its own.
QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

// Evenly spaced stops; the default pad spread carries the end colours on
// past both ends, so a gradient fills whatever it is painted into.
QLinearGradient gradient(std::initializer_list<QColor> colors, QPointF from, QPointF to) {
  QLinearGradient result(from, to);
  // Stops lie at index / last, so three colours land on 0, 0.5 and 1. At least two colours are
  // needed: one alone would divide 0 by 0.
  const auto last = static_cast<double>(colors.size() - 1);
  double index = 0;
  for (const auto& color : colors) result.setColorAt(index++ / last, color);
  return result;
}

// The whole image, in the painter's current coordinates.
void fillEverywhere(QPainter& painter, const QLinearGradient& fill) {
  // Mapping the device rectangle back through the inverse transform covers every pixel while the
  // gradient's points stay in canvas coordinates. The painter's transform must be invertible.
  const QRectF device(0, 0, painter.device()->width(), painter.device()->height());
  QPainterPath everything;
  everything.addPolygon(painter.worldTransform().inverted().map(QPolygonF(device)));
  painter.fillPath(everything, fill);
}

// Winding fill keeps areas solid that an outline goes round twice in the same direction, where a
// path's default odd-even rule would leave holes. The path comes by value, so the caller's keeps
// its rule.
void fillShape(QPainter& painter, QPainterPath shape, const QBrush& fill) {
  shape.setFillRule(Qt::WindingFill);
  painter.fillPath(shape, fill);
}

// Butt caps and mitre joins, the stroke every scene is designed with.
void stroke(QPainter& painter, const QPainterPath& path, const QColor& color, double width) {
  painter.strokePath(path, QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}

void line(QPainter& painter, QPointF from, QPointF to, const QColor& color, double width) {
  QPainterPath path(from);
  path.lineTo(to);
  stroke(painter, path, color, width);
}

QPainterPath curve(QPointF from, QPointF control1, QPointF control2, QPointF to) {
  QPainterPath path(from);
  path.cubicTo(control1, control2, to);
  return path;
}

// Small round stars in the top `height` of the canvas; four draws each.
void scatterStars(QPainter& painter, BackdropRandom& random, int count, double height, const QColor& color) {
  for (int star = 0; star < count; ++star) {
    // Each draw has its own statement because the order x, y, radius, alpha decides which number
    // goes where. x and y are the top left corner of the star's box, not its centre; the radius
    // runs from 0.6 to below 1.85, the alpha from 0.18 to below 0.56.
    const double x = random.next() * BackdropVectorRenderer::kCanvasWidth;
    const double y = random.next() * height;
    const double radius = 0.6 + random.next() * 1.25;
    const double alpha = 0.18 + random.next() * 0.38;
    QPainterPath dot;
    dot.addEllipse(QRectF(x, y, 2 * radius, 2 * radius));
    fillShape(painter, dot, withAlpha(color, alpha));
  }
}

using Scene = void (*)(QPainter&, const Palette&, std::uint32_t);

// In the order of `kinds`.
constexpr std::array<Scene, 6> kScenes{
    [](QPainter& painter, const Palette& palette, std::uint32_t seed) {
      BackdropVectorRenderer::aurora(painter, palette, seed);
    },
    [](QPainter& painter, const Palette& palette, std::uint32_t) {
      BackdropVectorRenderer::mist(painter, palette);
    },
    [](QPainter& painter, const Palette& palette, std::uint32_t seed) {
      BackdropVectorRenderer::linen(painter, palette, seed);
    },
    [](QPainter& painter, const Palette& palette, std::uint32_t) {
      BackdropVectorRenderer::tide(painter, palette);
    },
    [](QPainter& painter, const Palette& palette, std::uint32_t seed) {
      BackdropVectorRenderer::dusk(painter, palette, seed);
    },
    [](QPainter& painter, const Palette& palette, std::uint32_t) {
      BackdropVectorRenderer::garden(painter, palette);
    },
};

}  // namespace

// The function-local static is built once, on the first call, even when several threads render
// together.
const QColorSpace& BackdropVectorRenderer::space() {
  static const QColorSpace srgb(QColorSpace::SRgb);
  return srgb;
}

// One bad text discards the whole list, while an empty list gives an empty result rather than
// nothing.
std::optional<std::vector<QColor>> BackdropVectorRenderer::colors(std::span<const std::string> palette) {
  std::vector<QColor> result;
  result.reserve(palette.size());
  for (const auto& text : palette) {
    const auto color = colorOf(text);
    if (!color) return std::nullopt;
    result.push_back(*color);
  }
  return result;
}

std::optional<QImage> BackdropVectorRenderer::render(const BackdropVectorSpec& spec, int width, int height,
                                                     double focusX, double focusY) {
  const auto kind = std::find(kinds.begin(), kinds.end(), spec.kind);
  // Exactly five entries must be ensured here, since std::copy below fills the fixed array without
  // checking bounds.
  if (kind == kinds.end() || spec.palette.size() != 5 || width < 1 || height < 1) return std::nullopt;
  const auto parsed = colors(spec.palette);
  if (!parsed) return std::nullopt;
  Palette palette;
  std::copy(parsed->begin(), parsed->end(), palette.begin());

  QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
  // A size that cannot be allocated leaves a null image, which no painter can draw on.
  if (image.isNull()) return std::nullopt;
  image.setColorSpace(space());
  // A new image's pixels are uninitialised, and the painter blends with what is already there.
  image.fill(Qt::transparent);
  const auto cover = coverPlacement({kCanvasWidth, kCanvasHeight}, QSizeF(width, height), focusX, focusY);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The painter applies the later call to a point first: x is scaled, then shifted, and lands on x
  // * scale - offsetX. The offsets are therefore in pixels; swapping the two calls would scale
  // them as well.
  painter.translate(-cover.offsetX, -cover.offsetY);
  painter.scale(cover.scale, cover.scale);
  kScenes[static_cast<std::size_t>(kind - kinds.begin())](painter, palette, spec.seed);
  // The painter still refers to the image, so it has to finish before the image moves into the
  // result.
  painter.end();
  return image;
}

void BackdropVectorRenderer::aurora(QPainter& painter, const Palette& p, std::uint32_t seed) {
  fillEverywhere(painter, gradient({p[0], p[1]}, {0, 0}, {820, 720}));
  for (int i = 0; i < 4; ++i) {
    // Shifts the curtain, its gradient and its bright thread together, so each of the four repeats
    // the first one 82 lower.
    const double o = 82.0 * i;
    QPainterPath curtain({-180, 440 + o});
    curtain.cubicTo({210, 70 + o}, {610, 570 + o}, {1070, 110 + o});
    curtain.cubicTo({650, 730 + o}, {170, 180 + o}, {-180, 610 + o});
    curtain.closeSubpath();
    const QColor& tint = i % 2 == 0 ? p[2] : p[3];
    fillShape(painter, curtain,
              gradient({withAlpha(tint, 0.04), withAlpha(tint, 0.34), withAlpha(p[4], 0.02)}, {160, 120 + o},
                       {640, 590 + o}));
    stroke(painter, curve({-160, 448 + o}, {220, 88 + o}, {600, 555 + o}, {1050, 120 + o}),
           withAlpha(p[4], 0.13), 1.2);
  }
  BackdropRandom random(seed);
  // Stars go on top of the curtains; 48 of them take 192 draws.
  scatterStars(painter, random, 48, 350, p[4]);
}

void BackdropVectorRenderer::mist(QPainter& painter, const Palette& p) {
  fillEverywhere(painter, gradient({p[0], p[1]}, {0, 0}, {0, 720}));
  QPainterPath sun;
  sun.addEllipse(QRectF(630, 105, 170, 170));
  fillShape(painter, sun, withAlpha(p[4], 0.78));
  for (int i = 0; i < 4; ++i) {
    const double y = 290 + 88.0 * i;
    QPainterPath hill({-80, y + 95});
    hill.cubicTo({100, y - 115}, {270, y + 136}, {440, y + 12});
    hill.cubicTo({670, y - 105}, {810, y - 14}, {1050, y + 35});
    hill.lineTo(1050, 780);
    hill.lineTo(-80, 780);
    hill.closeSubpath();
    // The cap at 3 gives the four hills p[1], p[2], p[3] and p[3], keeping p[4] for the sun. Their
    // top alpha grows from 0.36 to 0.72, so nearer hills hide more.
    const QColor& tint = p[static_cast<std::size_t>(std::min(i + 1, 3))];
    fillShape(painter, hill,
              gradient({withAlpha(tint, 0.36 + 0.12 * i), withAlpha(p[0], 0.22)}, {0, y}, {0, y + 310}));
  }
  // Five haze bands, at 360, 418, 476, 534 and 592; the next would start at 650, which the test
  // excludes.
  for (double y = 360; y < 650; y += 58) {
    stroke(painter, curve({-60, y}, {240, y - 36}, {610, y + 24}, {1040, y - 10}), withAlpha(p[0], 0.12), 18);
  }
}

void BackdropVectorRenderer::linen(QPainter& painter, const Palette& p, std::uint32_t seed) {
  fillEverywhere(painter, gradient({p[3], p[0], p[1]}, {0, 0}, {960, 720}));
  QPainterPath fold;
  fold.addPolygon(QPolygonF({{-50, 570}, {1010, 100}, {1010, 760}, {-50, 760}}));
  fold.closeSubpath();
  fillShape(painter, fold, gradient({withAlpha(p[3], 0.38), withAlpha(p[1], 0.45)}, {0, 140}, {680, 720}));
  stroke(painter, curve({-50, 570}, {310, 410}, {650, 260}, {1010, 100}), withAlpha(p[3], 0.72), 2);

  BackdropRandom random(seed);
  const QColor light = withAlpha(p[4], 0.1);
  const QColor dark = withAlpha(p[3], 0.52);
  for (int fibre = 0; fibre < 900; ++fibre) {
    // Four draws per fibre, in this order, place all 900; adding or moving one changes every fibre
    // after it. A fibre spans 4 to below 28 across and rises or falls by at most 1.5.
    const double x = random.next() * kCanvasWidth;
    const double y = random.next() * kCanvasHeight;
    const double length = random.next() * 24;
    const double dy = (random.next() - 0.5) * 3;
    line(painter, {x, y}, {x + 4 + length, y + dy}, fibre % 3 == 0 ? light : dark, 0.55);
  }
  // Each position computed afresh, so no rounding error builds up.
  for (int k = 0; 7 * k <= 960; ++k) {
    const double x = 7.0 * k;
    // The last k is 137, at x = 959. Each thread leans 18 to the right on its way down.
    line(painter, {x, 0}, {x + 18, 720}, withAlpha(p[2], 0.07), 0.5);
  }
}

void BackdropVectorRenderer::tide(QPainter& painter, const Palette& p) {
  fillEverywhere(painter, gradient({p[0], p[1]}, {0, 0}, {720, 720}));
  for (int i = 0; i < 5; ++i) {
    const double o = 96.0 * i;
    // The crest is kept apart from the closed wave so that the stroke follows the top edge only,
    // not the sides and bottom.
    const auto crest = curve({-80, 390 + o}, {250, 570 + o}, {610, -25 + o}, {1040, 90 + o});
    QPainterPath wave = crest;
    wave.lineTo(1040, 780);
    wave.lineTo(-80, 780);
    wave.closeSubpath();
    // Integer division pairs the waves: i = 0 to 4 gives p[1], p[1], p[2], p[2], p[3].
    const QColor& tint = p[static_cast<std::size_t>(i / 2 + 1)];
    fillShape(painter, wave,
              gradient({withAlpha(tint, 0.52), withAlpha(p[0], 0.18)}, {220, 130 + o}, {650, 570 + o}));
    stroke(painter, crest, withAlpha(p[4], 0.58), 3);
    // The same crest moved 9 down, as a faint second line under the bright one.
    stroke(painter, curve({-80, 399 + o}, {250, 579 + o}, {610, -16 + o}, {1040, 99 + o}),
           withAlpha(p[3], 0.08), 1);
  }
}

void BackdropVectorRenderer::dusk(QPainter& painter, const Palette& p, std::uint32_t seed) {
  fillEverywhere(painter, gradient({p[0], p[1], p[2]}, {0, 0}, {0, 720}));
  QPainterPath sun;
  sun.addEllipse(QRectF(630, 190, 158, 158));
  // Drawn before the ridges, so they can cover its lower part.
  fillShape(painter, sun, withAlpha(p[2], 0.85));
  for (int i = 0; i < 3; ++i) {
    const double o = 80.0 * i;
    QPainterPath ridge({-40, 540 + o});
    ridge.cubicTo({220, 270 + o}, {600, 690 + o}, {1020, 420 + o});
    ridge.lineTo(1020, 780);
    ridge.lineTo(-40, 780);
    ridge.closeSubpath();
    const QColor& top = i == 0 ? p[3] : p[0];
    // Only the upper end moves with the ridge; the lower end stays at 780, where all three
    // outlines close.
    fillShape(painter, ridge, gradient({withAlpha(top, 0.72), withAlpha(p[0], 0.9)}, {0, 360 + o}, {0, 780}));
  }
  BackdropRandom random(seed);
  scatterStars(painter, random, 20, 260, p[4]);
}

void BackdropVectorRenderer::garden(QPainter& painter, const Palette& p) {
  fillEverywhere(painter, gradient({p[4], p[0], p[1]}, {0, 0}, {880, 660}));
  for (int j = 0; j < 3; ++j) {
    // Without save and restore each branch would inherit the shift and rotation of the one before.
    // The three start at (810, 810), (900, 640) and (990, 470), turned by -36, -13 and 10 degrees.
    painter.save();
    painter.translate(810 + 90.0 * j, 810 - 170.0 * j);
    painter.rotate(23.0 * j - 36);  // degrees, clockwise on the downward-y canvas
    stroke(painter, curve({0, 0}, {-120, -160}, {40, -360}, {-70, -650}), withAlpha(p[3], 0.24), 4);
    const QColor leafColor = j == 1 ? withAlpha(p[2], 0.32) : withAlpha(p[3], 0.17);
    for (int k = 0; k < 8; ++k) {
      // Distance up the stem, from 90 to 552; it is negated below because up is negative y.
      const double d = 90 + 66.0 * k;
      // Mirrors every other leaf: even k point left, odd k right.
      const double s = k % 2 == 0 ? -1 : 1;
      const double x0 = 20 * std::sin(0.7 * k) - 35;
      QPainterPath leaf({x0, -d});
      leaf.cubicTo({x0 + 16 * s, -d - 91}, {x0 + 96 * s, -d - 108}, {x0 + 155 * s, -d - 80});
      leaf.cubicTo({x0 + 117 * s, -d - 10}, {x0 + 62 * s, -d + 8}, {x0, -d});
      leaf.closeSubpath();
      fillShape(painter, leaf, leafColor);
      stroke(painter,
             curve({x0, -d}, {x0 + 60 * s, -d - 42}, {x0 + 104 * s, -d - 60}, {x0 + 145 * s, -d - 77}),
             withAlpha(p[4], 0.3), 1);
    }
    painter.restore();
  }
}

}  // namespace tolv::app
