/*
 * Checks how backdrop pictures are cropped, cached and refused, down to single pixels and log
 * messages. The fixture writes one good and one broken picture, builds a catalog that pairs each
 * backdrop with one situation, and sends the log to a recorder. Every test but the last makes its
 * own image store over that folder, so crops kept in one test cannot reach another. The last one
 * uses the shared store and catalog after installing the build's bundle.
 */
#include "TolvType/Backdrops/backdrop_images.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/tests/recording_log.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Backdrops/backdrop_manifest.h"

namespace tolv::app {
namespace {

namespace fs = std::filesystem;
using core::Backdrop;

using core::testing::RecordingLog;

// An item with a picture file and no scene. The id is the enum's raw value, by which the catalog
// finds it.
BackdropManifest::Item fileItem(Backdrop backdrop, std::string file) {
  return {std::string(core::rawValue(backdrop)), std::move(file), std::nullopt, 0.5, 0.5, 0.5, "light"};
}

// An item with a scene and no file. The kind is passed on unchecked, so a test can also make a
// scene that the renderer refuses, as with "Aurora".
BackdropManifest::Item vectorItem(Backdrop backdrop, std::string kind) {
  BackdropVectorSpec spec{std::move(kind), {"#102030", "#405060", "#708090", "#A0B0C0", "#F0E0D0"}, 3};
  return {std::string(core::rawValue(backdrop)), std::nullopt, spec, 0.5, 0.5, 0.5, "dark"};
}

// A folder of pictures and a catalog over it. The quadrants picture is
// 40 × 20 pixels: red top left, blue top right, green bottom left, yellow
// bottom right.
class BackdropImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(std::getenv("HOME")) / "backdrops";
    fs::create_directories(folder);
    // A new QImage starts with undefined pixels; the four rectangles below cover all of it. PNG is
    // lossless, so the tests may compare exact colours.
    QImage quadrants(40, 20, QImage::Format_RGB32);
    QPainter painter(&quadrants);
    painter.fillRect(0, 0, 20, 10, Qt::red);
    painter.fillRect(20, 0, 20, 10, Qt::blue);
    painter.fillRect(0, 10, 20, 10, Qt::green);
    painter.fillRect(20, 10, 20, 10, Qt::yellow);
    // Painting must end before the image is saved, while the painter would otherwise still be
    // active on it.
    painter.end();
    ASSERT_TRUE(quadrants.save(QString::fromStdString((folder / "quadrants.png").string())));
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a test reads it.
    std::ofstream(folder / "broken.png") << "not a picture";
    manifest.items = {fileItem(Backdrop::grassland, "quadrants.png"),
                      fileItem(Backdrop::snowland, "missing.png"),
                      fileItem(Backdrop::desert, "broken.png"),
                      fileItem(Backdrop::starry, "../backdrops/quadrants.png"),
                      vectorItem(Backdrop::mist, "mist"),
                      vectorItem(Backdrop::aurora, "Aurora"),
                      vectorItem(Backdrop::tide, "tide")};
    // The tide names a picture too, which the scene overrides.
    manifest.items.back().file = "missing.png";
    core::Log::useSystemLog(log);
  }
  void TearDown() override {
    core::Log::useSystemLog(nullptr);
    fs::remove_all(folder);
  }

  // The image must hold a value, as it is dereferenced unchecked. The result of rgb() is always
  // opaque, so it equals a qRgb() value, but a wrong alpha would not show here.
  QRgb pixel(const std::optional<QImage>& image, int x, int y) const { return image->pixelColor(x, y).rgb(); }

  fs::path folder;
  BackdropManifest manifest;
  std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
};

TEST_F(BackdropImagesTest, CropsAPictureToCoverTheSizeAroundTheFocus) {
  BackdropImages images(manifest, folder);
  // 10 × 10: the picture is halved to 20 × 10, its height fits, and the
  // horizontal focus picks the columns.
  const auto left = images.cover(Backdrop::grassland, {10, 10}, 1, 0, 0.5);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->size(), QSize(10, 10));
  EXPECT_EQ(left->format(), QImage::Format_RGBA8888_Premultiplied);
  // Focus 0 keeps columns 0 to 9 of the halved picture, the red and green half. Rows 2 and 7 stay
  // clear of the seam at row 5, where scaling may blend colours.
  EXPECT_EQ(pixel(left, 9, 2), qRgb(255, 0, 0));
  EXPECT_EQ(pixel(left, 9, 7), qRgb(0, 255, 0));
  const auto right = images.cover(Backdrop::grassland, {10, 10}, 1, 1, 0.5);
  EXPECT_EQ(pixel(right, 0, 2), qRgb(0, 0, 255));
  EXPECT_EQ(pixel(right, 0, 7), qRgb(255, 255, 0));
  // The middle window starts at column 5 of 20, so the seam at column 10 lands on column 5 of the
  // crop: 3 is still red and 6 already blue.
  const auto centre = images.cover(Backdrop::grassland, {10, 10}, 1, 0.5, 0.5);
  EXPECT_EQ(pixel(centre, 3, 2), qRgb(255, 0, 0));
  EXPECT_EQ(pixel(centre, 6, 2), qRgb(0, 0, 255));
  // 20 × 4: the width fits, and the vertical focus picks the rows.
  const auto top = images.cover(Backdrop::grassland, {10, 2}, 2, 0.5, 0);
  EXPECT_EQ(top->size(), QSize(20, 4));
  EXPECT_EQ(pixel(top, 2, 3), qRgb(255, 0, 0));
  EXPECT_EQ(pixel(top, 17, 3), qRgb(0, 0, 255));
  // Of the 10 rows of the halved picture 4 are shown. Focus 1 takes rows 6 to 9, below the seam,
  // where focus 0 took rows 0 to 3.
  const auto bottom = images.cover(Backdrop::grassland, {10, 2}, 2, 0.5, 1);
  EXPECT_EQ(pixel(bottom, 2, 0), qRgb(0, 255, 0));
  EXPECT_EQ(pixel(bottom, 17, 0), qRgb(255, 255, 0));
  EXPECT_EQ(images.source(Backdrop::grassland)->size(), QSize(40, 20));
  EXPECT_TRUE(log->take().empty());
}

TEST_F(BackdropImagesTest, RoundsThePixelSizeHalvesAwayFromZero) {
  BackdropImages images(manifest, folder);
  struct Case {
    QSizeF size;
    double scale;
    std::optional<QSize> pixels;
  };
  // Size times scale is rounded per side: 0.4 gives 0 and no crop, 0.25 × 2 = 0.5 gives 1, and
  // 2.49 × 2 = 4.98 gives 5. Negative, infinite, NaN and huge sides must be refused, since they
  // have no usable whole pixel count.
  const Case cases[] = {
      {{0.4, 10}, 1, std::nullopt},
      {{0.5, 10}, 1, QSize(1, 10)},
      {{0.25, 10}, 2, QSize(1, 20)},
      {{10, 2.49}, 2, QSize(20, 5)},
      {{10, 0}, 2, std::nullopt},
      {{-10, 10}, 1, std::nullopt},
      {{10, 10}, -1, std::nullopt},
      {{std::numeric_limits<double>::infinity(), 10}, 1, std::nullopt},
      {{std::nan(""), 10}, 1, std::nullopt},
      {{1e12, 10}, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.width()) + " x " + std::to_string(c.size.height()));
    // One backdrop is read from a file and the other is drawn, so both ways must follow the same
    // size rule.
    for (const auto backdrop : {Backdrop::grassland, Backdrop::mist}) {
      const auto crop = images.cover(backdrop, c.size, c.scale, 0.5, 0.5);
      ASSERT_EQ(crop.has_value(), c.pixels.has_value());
      if (crop) {
        EXPECT_EQ(crop->size(), *c.pixels);
      }
    }
  }
}

TEST_F(BackdropImagesTest, KeepsCropsByPixelSizeAndFocus) {
  BackdropImages images(manifest, folder);
  for (const auto backdrop : {Backdrop::grassland, Backdrop::mist}) {
    SCOPED_TRACE(std::string(core::rawValue(backdrop)));
    // Equal cache keys mean that the stored image itself came back, not a redrawn one with the
    // same pixels. This crop is 60 × 24 pixels; the 40 × 20 picture covers it at 60 × 30, which
    // leaves no spare width for the horizontal focus to move in.
    const auto first = images.cover(backdrop, {30, 12}, 2, 0.5, 0);
    // Half the size at twice the scale, and −0 for +0, are the same crop.
    EXPECT_EQ(images.cover(backdrop, {60, 24}, 1, 0.5, 0)->cacheKey(), first->cacheKey());
    EXPECT_EQ(images.cover(backdrop, {30, 12}, 2, 0.5, -0.0)->cacheKey(), first->cacheKey());
    // Another focus is another crop, even when it shows the same pixels.
    EXPECT_NE(images.cover(backdrop, {30, 12}, 2, -1, 0)->cacheKey(), first->cacheKey());
  }
}

TEST_F(BackdropImagesTest, ANewCropPastThirtyTwoEmptiesTheCache) {
  BackdropImages images(manifest, folder);
  // At scale 1 each height is a pixel size of its own, and so a separate entry in the cache.
  const auto crop = [&](int height) {
    return images.cover(Backdrop::mist, {8, double(height)}, 1, 0.5, 0.5);
  };
  const auto first = crop(1);
  // With the first crop these make exactly 32, which still fit together.
  for (int height = 2; height <= 32; ++height) crop(height);
  // Asking for a kept crop adds nothing, so even a full cache must not be emptied by it.
  EXPECT_EQ(crop(1)->cacheKey(), first->cacheKey());
  crop(33);
  const auto again = crop(1);
  // A new key beside equal pixels shows that the crop was drawn again and came out the same.
  EXPECT_NE(again->cacheKey(), first->cacheKey());
  EXPECT_EQ(*again, *first);
}

TEST_F(BackdropImagesTest, AMissingOrBrokenPictureIsLoggedOnEveryRequestAndTriedAgain) {
  BackdropImages images(manifest, folder);
  EXPECT_FALSE(images.cover(Backdrop::snowland, {10, 10}, 1, 0.5, 0.5));
  EXPECT_FALSE(images.cover(Backdrop::snowland, {10, 10}, 1, 0.5, 0.5));
  EXPECT_FALSE(images.source(Backdrop::desert));
  // Two requests for the same missing picture give two messages. Taking them also clears the
  // recorder, so the check at the end sees only what came later.
  EXPECT_EQ(log->take(), (std::vector<std::string>{"[TolvType] 背景图读取失败 missing.png",
                                                   "[TolvType] 背景图读取失败 missing.png",
                                                   "[TolvType] 背景图读取失败 broken.png"}));
  // The failure was not kept: once the picture is there, it shows.
  fs::copy_file(folder / "quadrants.png", folder / "missing.png");
  const auto crop = images.cover(Backdrop::snowland, {10, 10}, 1, 0, 0.5);
  ASSERT_TRUE(crop);
  EXPECT_EQ(pixel(crop, 0, 0), qRgb(255, 0, 0));
  EXPECT_TRUE(log->take().empty());
}

// The path leaves the folder and comes back to a picture that exists and decodes, so only the path
// itself can be the reason for the refusal.
TEST_F(BackdropImagesTest, APictureOutsideTheFolderIsNotRead) {
  BackdropImages images(manifest, folder);
  EXPECT_FALSE(images.source(Backdrop::starry));
  EXPECT_EQ(log->take(), std::vector<std::string>{"[TolvType] 背景图读取失败 ../backdrops/quadrants.png"});
}

TEST_F(BackdropImagesTest, AScenePicturesItsBackdropWithoutReadingAFile) {
  BackdropImages images(manifest, folder);
  const auto tide = images.cover(Backdrop::tide, {96, 72}, 1, 0.5, 0.5);
  ASSERT_TRUE(tide);
  // Drawing the scene directly at the same pixel size and focus must give the identical image. The
  // tide also names a missing picture, so the empty log at the end shows that no file was tried
  // for it.
  EXPECT_EQ(*tide, *BackdropVectorRenderer::render(*manifest.item(Backdrop::tide)->vector, 96, 72, 0.5, 0.5));
  // A scene the renderer refuses, and a backdrop without an item, give no
  // picture and log nothing.
  EXPECT_FALSE(images.cover(Backdrop::aurora, {96, 72}, 1, 0.5, 0.5));
  EXPECT_FALSE(images.cover(Backdrop::linen, {96, 72}, 1, 0.5, 0.5));
  EXPECT_FALSE(images.source(Backdrop::linen));
  // The mist has a scene but no file, and a source is only ever a picture from a file.
  EXPECT_FALSE(images.source(Backdrop::mist));
  EXPECT_TRUE(log->take().empty());
}

TEST_F(BackdropImagesTest, ServesSeveralThreadsAtOnce) {
  BackdropImages images(manifest, folder);
  std::vector<std::thread> threads;
  std::atomic<int> made = 0;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        // Both backdrops with widths 8 to 19 make 24 different crops, fewer than the 32 the cache
        // keeps, so the threads keep meeting on the same entries.
        const auto backdrop = i % 2 == 0 ? Backdrop::grassland : Backdrop::mist;
        if (images.cover(backdrop, {double(8 + (i + t) % 12), 6}, 1, 0.5, 0.5)) ++made;
      }
    });
  }
  // All threads must end before the count is read, and before the store they use by reference goes
  // away.
  for (auto& thread : threads) thread.join();
  // Four threads with 20 requests each: none may come back empty.
  EXPECT_EQ(made, 80);
}

TEST(BackdropImagesShipped, EveryShippedPictureDecodes) {
  // Installed before the shared store and catalog are asked for.
  core::testing::installBuildBundle();
  auto& images = BackdropImages::shared();
  for (const auto& item : BackdropManifest::shared().items) {
    SCOPED_TRACE(item.id);
    const auto backdrop = core::fromRawValue<Backdrop>(item.id);
    ASSERT_TRUE(backdrop);
    // An item with a scene has no picture that must decode, so only its strip is checked.
    if (!item.vector) {
      const auto picture = images.source(*backdrop);
      ASSERT_TRUE(picture);
      EXPECT_GE(picture->width(), 960);
    }
    // The strip takes stripY as its vertical focus in place of focusY. 180 × 40 at scale 2 is 360
    // × 80 pixels.
    const auto strip = images.cover(*backdrop, {180, 40}, 2, item.focusX, item.stripY);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->size(), QSize(360, 80));
  }
}

}  // namespace
}  // namespace tolv::app
