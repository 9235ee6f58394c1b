/*
 * Tests the keyboard picture in the settings: which text each key cap carries, where the caps lie,
 * and that the shipped layouts are drawn from their files. The face of a cap is worked out from
 * one layout entry and tested without a widget; the other tests build a preview over a layout
 * store and read its caps after a resize. The Tibetan variant is state of the store, so it has to
 * be set there before a layout is loaded or a preview is made.
 */
#include "TolvType/Settings/Pages/keyboard_preview.h"

#include <set>
#include <string>

#include <gtest/gtest.h>
#include <QImage>

#include "Platform/Bundle/bundle.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Session/key_layout_store.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::app {
namespace {

using core::BoKeyboardVariant;
using core::KeyOutput;
using core::Language;
using Face = KeyboardPreview::Face;

class KeyboardPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The bundle has to be installed before the next line asks it for the layouts folder.
    core::testing::installBuildBundle();
    store.layoutsDirectory = platform::Bundle::main()->resource("layouts");
  }
  core::KeyLayoutStore store;
};

TEST(KeyboardPreviewFace, ShowsBaseAndADifferentShiftOrTheDimmedUsCharacter) {
  struct Case {
    const char* name;
    std::optional<KeyOutput> output;
    Face expected;
  };
  // A missing entry and an empty base both fall back to the US character in upper case, even if
  // there is a shift text like "x". A shift text is kept only when it is neither empty nor the
  // same as the base.
  const Case cases[] = {
      {"no entry", std::nullopt, {.placeholder = "Q"}},
      {"an empty base, even with a shift text", KeyOutput{"", "x"}, {.placeholder = "Q"}},
      {"base only", KeyOutput{"ق", std::nullopt}, {.base = "ق"}},
      {"shift equal to base", KeyOutput{"ق", "ق"}, {.base = "ق"}},
      {"an empty shift", KeyOutput{"ق", ""}, {.base = "ق"}},
      {"shift and base", KeyOutput{"ق", "ڧ"}, {.base = "ق", .shift = "ڧ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeyboardPreview::face("q", c.output), c.expected);
  }
  // A character without an upper case stays as it is.
  EXPECT_EQ(KeyboardPreview::face(";", std::nullopt).placeholder, ";");
}

TEST_F(KeyboardPreviewTest, RowsFollowTheUsKeyboardAndFitTheFrame) {
  KeyboardPreview preview(Language::latin, BoKeyboardVariant::monlam, store);
  preview.resize(600, KeyboardPreview::kHeight);
  const auto caps = preview.caps();
  // Rows of 13, 13, 11 and 10 caps. They are stored one after another, so the rows start at 0, 13,
  // 26 and 37.
  ASSERT_EQ(caps.size(), 47u);
  // (600 - 82) / 13 = 39.846. With 13 gaps of 5 the number row then ends at 518 + 65 = 583.
  EXPECT_NEAR(KeyboardPreview::keyWidth(600), 39.846, 0.001);
  const auto rowEnd = [&](std::size_t last) { return caps[last].frame.right(); };
  // 13 caps and 13 gaps: W − 17 for the number row; the upper row runs
  // about 3 points past the edge.
  EXPECT_NEAR(rowEnd(12), 583, 0.01);
  EXPECT_NEAR(rowEnd(25), 603.0, 0.1);
  EXPECT_DOUBLE_EQ(caps.back().frame.bottom(), KeyboardPreview::kHeight);
  EXPECT_EQ(caps[26].physical, "a");
  EXPECT_EQ(caps[13].physical, "q");
  EXPECT_EQ(caps[25].physical, "\\");
  // 50 - 82 is negative, and the width stops at 0 instead.
  EXPECT_EQ(KeyboardPreview::keyWidth(50), 0);
}

TEST_F(KeyboardPreviewTest, DrawsEveryShippedLayoutFromItsFile) {
  struct Shipped {
    Language language;
    BoKeyboardVariant variant;
  };
  std::vector<Shipped> shipped;
  // This already includes Tibetan with the first variant. The two added below bring it to the
  // three Tibetan pictures counted at the end.
  for (const Language language : core::allCases<Language>())
    shipped.push_back({language, BoKeyboardVariant::monlam});
  shipped.push_back({Language::bo, BoKeyboardVariant::sambhota});
  shipped.push_back({Language::bo, BoKeyboardVariant::microsoft});
  std::set<std::string> tibetanPictures;
  for (const Shipped& layout : shipped) {
    SCOPED_TRACE(std::string(core::rawValue(layout.language)) + "/" +
                 std::string(core::rawValue(layout.variant)));
    // Has to come before both the load and the preview, or they would use the variant of the
    // previous round.
    store.setBoVariant(layout.variant);
    const auto loaded = store.layout(layout.language);
    ASSERT_TRUE(loaded);
    KeyboardPreview preview(layout.language, layout.variant, store);
    preview.resize(700, KeyboardPreview::kHeight);
    int typed = 0;
    std::string picture;
    for (const auto& cap : preview.caps()) {
      const auto entry = loaded->keys.find(std::string(cap.physical));
      // The same rule as for a single face: an empty base counts as no text, and the cap shows its
      // placeholder.
      const bool hasText = entry != loaded->keys.end() && !entry->second.base.empty();
      EXPECT_EQ(cap.face.base.toStdString(), hasText ? entry->second.base : "") << cap.physical;
      EXPECT_EQ(cap.face.placeholder.isEmpty(), hasText) << cap.physical;
      typed += hasText ? 1 : 0;
      // The separator keeps the keys apart, so the same text spread differently over the keys
      // gives another picture.
      picture += cap.face.base.toStdString() + "|";
    }
    EXPECT_GE(typed, 26) << "the layout's letters";
    if (layout.language == Language::bo) tibetanPictures.insert(picture);
    QImage image(preview.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    preview.render(&image);
    std::set<QRgb> colours;
    // One line of pixels, every third one, is enough here: an image left blank would give a single
    // colour.
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, 22));
    EXPECT_GT(colours.size(), 3u) << "key caps with text";
  }
  // A set drops equal entries, so a variant that was ignored would leave fewer than three.
  EXPECT_EQ(tibetanPictures.size(), 3u) << "each Tibetan scheme shows its own layout";
}

TEST_F(KeyboardPreviewTest, WithoutALayoutEveryCapShowsItsUsCharacter) {
  // A store of its own with no layouts folder set, unlike the one in the fixture, so no layout is
  // found for the language.
  core::KeyLayoutStore empty;
  KeyboardPreview preview(Language::zh, BoKeyboardVariant::monlam, empty);
  preview.resize(600, KeyboardPreview::kHeight);
  for (const auto& cap : preview.caps()) {
    EXPECT_TRUE(cap.face.base.isEmpty());
    EXPECT_EQ(cap.face.placeholder, QString::fromUtf8(cap.physical.data(), cap.physical.size()).toUpper());
  }
  EXPECT_EQ(preview.height(), KeyboardPreview::kHeight);
}

}  // namespace
}  // namespace tolv::app
