/*
 * Checks scene drawing at two levels. Pixel tests call BackdropVectorRenderer::render and inspect
 * the finished image: its size, opacity, repeatability, and where shapes land once the 960 by 720
 * canvas is scaled and cropped. Counting tests call a single scene's draw function on a
 * RecordingDevice, whose engine keeps pens and counts fills in place of painting, so the number of
 * fibres, bands or stars can be compared exactly. The remaining tests cover what surrounds the
 * scenes: the random sequence, the palette parser and the crop arithmetic.
 */
#include "TolvType/Backdrops/backdrop_vector_renderer.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QColorSpace>
#include <QPaintEngine>
#include <QPainter>

#include "TolvType/Backdrops/backdrop_cover.h"

namespace tolv::app {
namespace {

// Five colours is the count render accepts; the tests below expect four and six to be refused.
// They all differ, so a recorded stroke can be traced to its palette entry by colour alone.
const std::vector<std::string> kPalette{"#102030", "#405060", "#708090", "#A0B0C0", "#F0E0D0"};

BackdropVectorSpec scene(std::string kind, std::uint32_t seed = 7) {
  return {std::move(kind), kPalette, seed};
}

// The values are compared exactly, without a tolerance, because seeded scenes are repeatable only
// while the generator yields this very sequence. A change to its arithmetic or to the number of
// draws per call shows up here first.
TEST(BackdropRandom, DrawsTheGeneratorsSequenceFromSeedZero) {
  BackdropRandom random(0);
  EXPECT_EQ(random.next(), 0.23606795072555542);
  EXPECT_EQ(random.next(), 0.2785668969154358);
  EXPECT_EQ(random.next(), 0.8195337057113647);
  EXPECT_EQ(random.next(), 0.6678668856620789);
}

TEST(BackdropVectorRendererColors, ReadsHashAndSixHexDigitsOnly) {
  struct Case {
    const char* text;
    std::optional<QRgb> rgb;
  };
  // A plus sign may stand in the first digit's place, so "#+12345" reads as 0x012345, while a
  // minus, a space or an "0x" in the same place is refused. Length counts too: five or seven
  // digits fail.
  const Case cases[] = {
      {"#ff8800", qRgb(0xFF, 0x88, 0x00)},
      {"#FF8800", qRgb(0xFF, 0x88, 0x00)},
      {"#000000", qRgb(0, 0, 0)},
      {"#+12345", qRgb(0x01, 0x23, 0x45)},
      {"#12345", std::nullopt},
      {"123456", std::nullopt},
      {"#12G456", std::nullopt},
      {"#1234567", std::nullopt},
      {"#-12345", std::nullopt},
      {"# 12345", std::nullopt},
      {"#0x1234", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> palette{c.text};
    const auto colors = BackdropVectorRenderer::colors(palette);
    // This has to stop the test on a mismatch, since the lines after it dereference both
    // optionals.
    ASSERT_EQ(colors.has_value(), c.rgb.has_value());
    if (!c.rgb) continue;
    EXPECT_EQ(colors->front().rgba(), *c.rgb);
    EXPECT_EQ(colors->front().alphaF(), 1.0f);
  }
  // An empty palette parses to an empty list and is not a failure. The parser sets no count of its
  // own; the wrong number of colours is refused in render.
  EXPECT_EQ(BackdropVectorRenderer::colors({}), std::vector<QColor>{});
  // One bad colour refuses the whole palette.
  const std::vector<std::string> mixed{"#112233", "#nothex"};
  EXPECT_FALSE(BackdropVectorRenderer::colors(mixed));
}

TEST(BackdropVectorRenderer, RefusesWhatItCannotDraw) {
  struct Case {
    const char* name;
    BackdropVectorSpec spec;
  };
  // Starts from a scene that can be drawn and swaps only the palette, so a refusal can come from
  // nothing but the colours.
  auto withPalette = [](std::vector<std::string> palette) {
    auto spec = scene("mist");
    spec.palette = std::move(palette);
    return spec;
  };
  const Case cases[] = {
      {"capitalised kind", scene("Aurora")},
      {"unknown kind", scene("forest")},
      {"four colours", withPalette({"#000000", "#111111", "#222222", "#333333"})},
      {"six colours", withPalette({"#000000", "#111111", "#222222", "#333333", "#444444", "#555555"})},
      {"a bad colour", withPalette({"#000000", "#111111", "#222222", "#333333", "#44444G"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(BackdropVectorRenderer::render(c.spec, 64, 48, 0.5, 0.5));
  }
  // A zero width is refused even though the kind and palette are valid.
  EXPECT_FALSE(BackdropVectorRenderer::render(scene("mist"), 0, 48, 0.5, 0.5));
}

TEST(BackdropVectorRenderer, DrawsEveryKindOpaqueAtTheSizeAskedAndTheSameEachTime) {
  for (const auto kind : BackdropVectorRenderer::kinds) {
    SCOPED_TRACE(std::string(kind));
    // 150 by 41 is far wider than the canvas's 4:3, so the picture has to be scaled and cropped.
    // An opaque result therefore also shows that the scaled canvas leaves no edge of the image
    // uncovered.
    const auto image = BackdropVectorRenderer::render(scene(std::string(kind)), 150, 41, 0.3, 0.8);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(150, 41));
    EXPECT_EQ(image->format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(image->colorSpace(), QColorSpace(QColorSpace::SRgb));
    bool opaque = true;
    for (int y = 0; y < image->height(); ++y) {
      for (int x = 0; x < image->width(); ++x) opaque = opaque && image->pixelColor(x, y).alpha() == 255;
    }
    EXPECT_TRUE(opaque);
    // A second render from the same inputs must match pixel for pixel, so no state may carry over
    // from one call to the next.
    EXPECT_EQ(*BackdropVectorRenderer::render(scene(std::string(kind)), 150, 41, 0.3, 0.8), *image);
  }
}

// At 960 by 720 the scale is 1 and nothing is cropped, which leaves the focus no room to move the
// picture, even at its extremes of 0 and 1.
TEST(BackdropVectorRenderer, AtCanvasSizeTheFocusChangesNothing) {
  for (const auto kind : BackdropVectorRenderer::kinds) {
    SCOPED_TRACE(std::string(kind));
    const auto centred = BackdropVectorRenderer::render(scene(std::string(kind)), 960, 720, 0.5, 0.5);
    EXPECT_EQ(*BackdropVectorRenderer::render(scene(std::string(kind)), 960, 720, 0, 0), *centred);
    EXPECT_EQ(*BackdropVectorRenderer::render(scene(std::string(kind)), 960, 720, 1, 1), *centred);
  }
}

TEST(BackdropVectorRenderer, TheSeedMovesOnlyStarsAndFibres) {
  const std::map<std::string, bool> seeded{{"aurora", true}, {"mist", false}, {"linen", true},
                                           {"tide", false},  {"dusk", true},  {"garden", false}};
  for (const auto& [kind, usesSeed] : seeded) {
    SCOPED_TRACE(kind);
    const auto first = BackdropVectorRenderer::render(scene(kind, 1), 320, 240, 0.5, 0.5);
    const auto second = BackdropVectorRenderer::render(scene(kind, 2), 320, 240, 0.5, 0.5);
    // Works in both directions: a seeded kind must differ between seeds 1 and 2, and an unseeded
    // one must stay identical.
    EXPECT_EQ(*first != *second, usesSeed);
  }
}

// Each scene drawn at canvas size shows its shapes where the canvas puts
// them: mist's sun, 78 % of p4 over the sky gradient at its centre.
TEST(BackdropVectorRenderer, PlacesTheCanvasOnThePixels) {
  const auto image = BackdropVectorRenderer::render(scene("mist"), 960, 720, 0.2, 0.9);
  const QColor sky0(0x10, 0x20, 0x30), sky1(0x40, 0x50, 0x60), sun(0xF0, 0xE0, 0xD0);
  // The sun's centre lies 190 rows down the 720-row gradient, so t is about 0.264. For red the sky
  // is 16 + 48 * 0.264 = 28.7, and the blend is 0.78 * 240 + 0.22 * 28.7 = 193.5.
  const double t = 190.0 / 720;
  const auto expected = [&](auto channel) {
    const double sky = channel(sky0) + (channel(sky1) - channel(sky0)) * t;
    return 0.78 * channel(sun) + 0.22 * sky;
  };
  const QColor centre = image->pixelColor(715, 190);
  EXPECT_NEAR(centre.red(), expected([](const QColor& c) { return c.red(); }), 2.5);
  EXPECT_NEAR(centre.green(), expected([](const QColor& c) { return c.green(); }), 2.5);
  EXPECT_NEAR(centre.blue(), expected([](const QColor& c) { return c.blue(); }), 2.5);
  // Twice the size, centred: the canvas is scaled by two and its middle
  // half shows, so the sun's centre lands at (1430, 20).
  const auto wide = BackdropVectorRenderer::render(scene("mist"), 1920, 720, 0.5, 0.5);
  EXPECT_NEAR(wide->pixelColor(1430, 20).red(), centre.red(), 3);
  EXPECT_NEAR(wide->pixelColor(1430, 20).blue(), centre.blue(), 3);
}

// A paint device that keeps, for each stroke, its colour and width, and
// counts fills; nothing is rasterised.
class RecordingEngine final : public QPaintEngine {
 public:
  // The colour keeps its alpha, so strokes of one palette entry at different opacities stay apart.
  struct Stroke {
    QRgb color;
    double width;
  };
  // Claiming every feature keeps QPainter from emulating gradients, transparency or paths itself,
  // which would change the calls that reach the engine.
  RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  // Qt flags only the parts of the state that changed, so the pen and brush are copied when dirty
  // and otherwise kept from earlier updates for the next drawPath.
  void updateState(const QPaintEngineState& state) override {
    if (state.state() & DirtyPen) pen_ = state.pen();
    if (state.state() & DirtyBrush) brush_ = state.brush();
  }
  // A path with both a pen and a brush counts once as a stroke and once as a fill. Only shapes
  // arriving here are counted; pixmaps and polygons are dropped by the empty overrides below.
  void drawPath(const QPainterPath&) override {
    if (pen_.style() != Qt::NoPen) strokes.push_back({pen_.color().rgba(), pen_.widthF()});
    if (brush_.style() != Qt::NoBrush) ++fills;
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  Type type() const override { return User; }

  std::vector<Stroke> strokes;
  int fills = 0;

 private:
  QPen pen_;
  QBrush brush_;
};

class RecordingDevice final : public QPaintDevice {
 public:
  QPaintEngine* paintEngine() const override { return &engine; }
  // Reports the canvas's own size at a pixel ratio of 1, so scene coordinates need no scaling.
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return 960;
      case PdmHeight:
        return 720;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 72;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        // This metric is the ratio multiplied by Qt's fixed scale, so a ratio of 1 is the scale
        // itself.
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      default:
        return QPaintDevice::metric(metric);
    }
  }
  // Mutable because paintEngine() is const yet must hand out a pointer that can be written
  // through. The device owns the engine, so it must outlive the painter.
  mutable RecordingEngine engine;
};

BackdropVectorRenderer::Palette palette() {
  BackdropVectorRenderer::Palette result;
  const auto colors = BackdropVectorRenderer::colors(kPalette);
  // Copies into a palette of fixed size without a check, so kPalette must parse and must not hold
  // more colours than Palette does.
  std::copy(colors->begin(), colors->end(), result.begin());
  return result;
}

// Takes a plain function pointer, so callers pass lambdas without captures. Strokes are grouped by
// exact colour and width, which means an expected width must be the same double the scene gave its
// pen.
std::map<std::pair<QRgb, double>, int> strokesOf(void (*draw)(QPainter&,
                                                              const BackdropVectorRenderer::Palette&,
                                                              std::uint32_t)) {
  RecordingDevice device;
  QPainter painter(&device);
  draw(painter, palette(), 5);
  painter.end();
  std::map<std::pair<QRgb, double>, int> counts;
  for (const auto& stroke : device.engine.strokes) ++counts[{stroke.color, stroke.width}];
  return counts;
}

// Goes through QColor so that the opacity is rounded to eight bits just as the recorded pen's
// colour is.
QRgb withAlpha(std::size_t index, double alpha) {
  QColor color = palette()[index];
  color.setAlphaF(static_cast<float>(alpha));
  return color.rgba();
}

TEST(BackdropVectorRenderer, LinenWeavesNineHundredFibresAndAHundredThirtyEightThreads) {
  const auto counts = strokesOf([](QPainter& painter, const BackdropVectorRenderer::Palette& p,
                                   std::uint32_t seed) { BackdropVectorRenderer::linen(painter, p, seed); });
  // Every third fibre (0, 3, …, 897) is light.
  EXPECT_EQ((counts.at({withAlpha(4, 0.1), 0.55})), 300);
  EXPECT_EQ((counts.at({withAlpha(3, 0.52), 0.55})), 600);
  EXPECT_EQ((counts.at({withAlpha(2, 0.07), 0.5})), 138);
  EXPECT_EQ((counts.at({withAlpha(3, 0.72), 2})), 1);  // the seam
  // With four groups and no more, a stray stroke of any other colour or width fails the test: 300
  // + 600 fibres, 138 threads and one seam are all there is.
  EXPECT_EQ(counts.size(), 4u);
}

TEST(BackdropVectorRenderer, ScenesDrawTheirCountedShapes) {
  struct Case {
    const char* name;
    void (*draw)(QPainter&, const BackdropVectorRenderer::Palette&, std::uint32_t);
    std::pair<QRgb, double> stroke;
    int count;
  };
  const Case cases[] = {
      {"aurora curtain edges",
       [](QPainter& painter, const BackdropVectorRenderer::Palette& p, std::uint32_t seed) {
         BackdropVectorRenderer::aurora(painter, p, seed);
       },
       {withAlpha(4, 0.13), 1.2},
       4},
      {"mist bands",
       [](QPainter& painter, const BackdropVectorRenderer::Palette& p, std::uint32_t) {
         BackdropVectorRenderer::mist(painter, p);
       },
       {withAlpha(0, 0.12), 18},
       5},
      {"tide crests",
       [](QPainter& painter, const BackdropVectorRenderer::Palette& p, std::uint32_t) {
         BackdropVectorRenderer::tide(painter, p);
       },
       {withAlpha(4, 0.58), 3},
       5},
      {"garden veins",
       [](QPainter& painter, const BackdropVectorRenderer::Palette& p, std::uint32_t) {
         BackdropVectorRenderer::garden(painter, p);
       },
       {withAlpha(4, 0.3), 1},
       24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Indexing the map gives 0 for a stroke that was never drawn, so a missing shape fails as a
    // wrong count. Strokes other than the named one are ignored.
    EXPECT_EQ(strokesOf(c.draw)[c.stroke], c.count);
  }
}

TEST(BackdropVectorRenderer, StarsAreFilledCirclesCountedPerScene) {
  const auto fills = [](void (*draw)(QPainter&, const BackdropVectorRenderer::Palette&, std::uint32_t)) {
    RecordingDevice device;
    QPainter painter(&device);
    draw(painter, palette(), 5);
    painter.end();
    return device.engine.fills;
  };
  // Sky, four curtains and 48 stars; sky, sun, three ridges and 20 stars.
  EXPECT_EQ(fills([](QPainter& painter, const BackdropVectorRenderer::Palette& p, std::uint32_t seed) {
              BackdropVectorRenderer::aurora(painter, p, seed);
            }),
            1 + 4 + 48);
  EXPECT_EQ(fills([](QPainter& painter, const BackdropVectorRenderer::Palette& p, std::uint32_t seed) {
              BackdropVectorRenderer::dusk(painter, p, seed);
            }),
            1 + 1 + 3 + 20);
}

struct CoverCase {
  const char* name;
  QSizeF source;
  QSizeF target;
  double focusX;
  double focusY;
  CoverPlacement expected;
};

// The scale is the larger of the two side ratios, and the offset centres the target on the focus,
// held within the scaled picture. For the far wider target, max(1000/400, 50/200) is 2.5, giving
// 1000 by 500; y is 0.25 * 500 - 25 = 100, and x has no spare width. At bottom right, 1 * 200 - 50
// = 150 is held to 200 - 100 = 100.
TEST(CoverPlacement, CoversTheTargetAroundTheFocus) {
  const CoverCase cases[] = {
      {"canvas size", {960, 720}, {960, 720}, 0.9, 0.1, {1, 0, 0}},
      {"twice as wide, centred", {960, 720}, {1920, 720}, 0.5, 0.5, {2, 0, 360}},
      {"centred", {400, 200}, {100, 100}, 0.5, 0.5, {0.5, 50, 0}},
      {"top left", {400, 200}, {100, 100}, 0, 0, {0.5, 0, 0}},
      {"bottom right", {400, 200}, {100, 100}, 1, 1, {0.5, 100, 0}},
      {"left of the picture", {400, 200}, {100, 100}, -1, 0.5, {0.5, 0, 0}},
      {"right of the picture", {400, 200}, {100, 100}, 2, 0.5, {0.5, 100, 0}},
      {"same aspect", {400, 200}, {200, 100}, 0.9, 0.1, {0.5, 0, 0}},
      {"far wider target", {400, 200}, {1000, 50}, 0.8, 0.25, {2.5, 0, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto placement = coverPlacement(c.source, c.target, c.focusX, c.focusY);
    EXPECT_DOUBLE_EQ(placement.scale, c.expected.scale);
    EXPECT_DOUBLE_EQ(placement.offsetX, c.expected.offsetX);
    EXPECT_DOUBLE_EQ(placement.offsetY, c.expected.offsetY);
  }
}

}  // namespace
}  // namespace tolv::app
