/*
 * Checks the theme, backdrop and skin cards of the appearance settings one at a time, without the
 * page that holds them. Each test builds a card, gives it a width and shows it through lay, and
 * then reads the geometry, colours or pixels that result. What the kinds have in common, such as
 * the selection badge, the click and the accessible state, is tested through one table of makers;
 * the later tests cover what is particular to a kind. The fixture must have loaded the catalogs,
 * fonts and candidate previews before a card is built, because the cards draw with them.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QTest>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvType/Backdrops/backdrop_manifest.h"
#include "TolvType/CandidatePanel/candidate_preview_canvas.h"
#include "TolvType/CandidatePanel/candidate_preview_sample.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Settings/Pages/appearance_backdrop_card.h"
#include "TolvType/Settings/Pages/appearance_skin_chip.h"
#include "TolvType/Settings/Pages/appearance_theme_card.h"
#include "TolvType/tests/Settings/Pages/appearance_fixture.h"

namespace tolv::app {
namespace {

using ChoiceCardTest = testing::AppearanceTest;
using AppThemeCardTest = testing::AppearanceTest;
using BackdropCardTest = testing::AppearanceTest;
using SkinChipTest = testing::AppearanceTest;
using core::AppTheme;
using core::Backdrop;
using core::CandidateSkin;

// Every kind of card, made with a counter of its action.
std::vector<std::pair<std::string, std::function<std::unique_ptr<ChoiceCard>(bool, int&)>>> cardMakers() {
  // Each action keeps a reference to the caller's counter, so the counter has to outlive the card.
  // The second row for skins is there because a prominent chip is built differently from a plain
  // one.
  return {
      {"theme",
       [](bool selected, int& runs) {
         return std::make_unique<AppThemeCard>(AppTheme::indigo, selected, [&runs] { ++runs; });
       }},
      {"backdrop",
       [](bool selected, int& runs) {
         return std::make_unique<BackdropCard>(Backdrop::tide, selected, [&runs] { ++runs; });
       }},
      {"skin",
       [](bool selected, int& runs) {
         return std::make_unique<SkinChip>(CandidateSkin::pine, "Pine", selected, false, [&runs] { ++runs; });
       }},
      {"prominent skin",
       [](bool selected, int& runs) {
         return std::make_unique<SkinChip>(CandidateSkin::cloudBubble, "Cloud", selected, true,
                                           [&runs] { ++runs; });
       }},
  };
}

// Brings a card to its final geometry: the height follows from the size hint, show makes isVisible
// meaningful for the children, and processing the events lets pending layout work finish. Geometry
// read before this would not be settled.
void lay(QWidget& card, int width) {
  card.resize(width, card.sizeHint().height());
  card.show();
  QApplication::processEvents();
}

TEST_F(ChoiceCardTest, SelectionMarksWithoutMovingAnythingAndAClickAnywhereRunsTheAction) {
  for (const auto& [name, make] : cardMakers()) {
    SCOPED_TRACE(name);
    int runs = 0;
    auto plain = make(false, runs);
    auto marked = make(true, runs);
    lay(*plain, 140);
    lay(*marked, 140);
    // Equal hints and thumbnail positions mean that selecting a card cannot shift its neighbours
    // in the grid.
    EXPECT_EQ(plain->sizeHint(), marked->sizeHint());
    EXPECT_EQ(plain->frame()->thumbnail()->geometry(), marked->frame()->thumbnail()->geometry());
    EXPECT_FALSE(plain->frame()->badge()->isVisible());
    ASSERT_TRUE(marked->frame()->badge()->isVisible());
    // The badge sits 3 points inside the thumbnail's bottom-trailing corner.
    const QRect thumbnail = marked->frame()->thumbnail()->geometry();
    const QRect badge = marked->frame()->badge()->geometry();
    // QRect::right() and bottom() name the last pixel inside a rectangle. Both rectangles are
    // measured that way, so the difference of 3 below is exact.
    EXPECT_EQ(badge.size(), QSize(16, 16));
    EXPECT_EQ(badge.right(), thumbnail.right() - 3);
    EXPECT_EQ(badge.bottom(), thumbnail.bottom() - 3);
    EXPECT_EQ(plain->label()->inkColor(), resolved(kitPalette().textSecondary, *plain->label()));
    EXPECT_EQ(marked->label()->inkColor(), resolved(kitPalette().textPrimary, *marked->label()));
    // The badge must follow a later change too, not just the value given to the constructor.
    plain->setSelected(true);
    EXPECT_TRUE(plain->frame()->badge()->isVisible());

    // On the thumbnail and on the name.
    QTest::mouseClick(marked.get(), Qt::LeftButton, {}, thumbnail.center());
    QTest::mouseClick(marked.get(), Qt::LeftButton, {}, marked->label()->geometry().center());
    // Both cards count into the same variable, but clicks went to the marked one alone, so 2 means
    // one run for each click. The events are sent to the card itself, at points that lie over its
    // children.
    EXPECT_EQ(runs, 2);
    QAccessible::State state;
    marked->addAccessibleState(state);
    EXPECT_TRUE(state.selected);
    // Assistive technology meets the card as one element with a selected state, rather than as a
    // picture and a separate label.
    EXPECT_TRUE(marked->ignoresAccessibleChildren());
  }
}

TEST_F(ChoiceCardTest, TheBadgeMovesToTheLeftRightToLeft) {
  auto card = std::make_unique<AppThemeCard>(AppTheme::paper, true, [] {});
  // Set before the card is laid out, so the trailing corner is already the left one when the badge
  // is placed.
  card->setLayoutDirection(Qt::RightToLeft);
  lay(*card, 140);
  const QRect thumbnail = card->frame()->thumbnail()->geometry();
  EXPECT_EQ(card->frame()->badge()->geometry().left(), thumbnail.left() + 3);
}

TEST_F(AppThemeCardTest, DrawsItsWindowAndMarkInItsOwnThemeAndTheBorderAndNameInTheCurrentOne) {
  AppThemeCard card(AppTheme::pine, true, [] {});
  // The palette stands for the current theme and is light, so the colours expected of the card's
  // own theme are read with light() as well.
  card.setPalette(ZaRI::appearancePalette(core::AppearanceMode::light));
  lay(card, 160);
  // The picture is sampled with widget coordinates, which match its pixels at a device pixel ratio
  // of 1.
  const QImage image = card.grab().toImage();
  const auto own = ZaRI::palette(AppTheme::pine);
  const QRect picture = card.frame()->thumbnail()->geometry();
  // Below the pill, halfway across: the page colour.
  EXPECT_EQ(image.pixelColor(picture.center().x(), picture.bottom() - 4), own.contentBG.light());
  // In the outline's 4-point margin, halfway down the trailing side.
  EXPECT_EQ(image.pixelColor(picture.right() + 3, picture.center().y()), own.accent.light());
  // The badge is filled and marked in the card's own theme too, not in the palette set above.
  EXPECT_EQ(card.frame()->badge()->fill(), own.accent.light());
  EXPECT_EQ(card.frame()->badge()->mark(), own.accentFg.light());
  EXPECT_EQ(card.text(), QString::fromStdString(core::L10n::t("apptheme.pine")));
}

TEST_F(BackdropCardTest, ShowsThePictureOrAPlainTileAndIsIdentifiedByItsBackdrop) {
  const auto& manifest = BackdropManifest::shared();
  // One choice without a picture and two others. Whether a picture is expected is asked of the
  // manifest, where a null item means the plain tile; the thumbnail has the same size either way.
  for (const auto backdrop : {Backdrop::none, Backdrop::grassland, Backdrop::mist}) {
    SCOPED_TRACE(std::string(core::rawValue(backdrop)));
    BackdropCard card(backdrop, backdrop == Backdrop::none, [] {});
    lay(card, 140);
    // Forces a paint, so the drawing code runs for each of these backdrops.
    card.grab();
    EXPECT_EQ(card.showsPicture(), manifest.item(backdrop) != nullptr);
    EXPECT_EQ(card.frame()->thumbnail()->size(),
              QSize(static_cast<int>(manifest.thumbnail.width), static_cast<int>(manifest.thumbnail.height)));
    EXPECT_EQ(card.objectName().toStdString(), "backdrop-" + std::string(core::rawValue(backdrop)));
  }
}

TEST_F(BackdropCardTest, EveryCardIsAsWideAsTheWidestNameOrTheThumbnailWithItsFrame) {
  // A manifest of the test's own keeps the expected widths independent of the shipped thumbnail
  // size.
  BackdropManifest manifest;
  manifest.thumbnail = {.width = 120, .height = 76, .radius = 10};
  const QFontMetricsF metrics(kitSystemFont(12));
  const QString longName = QStringLiteral("A backdrop name far too long for any thumbnail");
  const QString shortName = QStringLiteral("Mist");
  // 120 for the thumbnail and 8 for its frame make 128. A name takes its width, rounded up, plus
  // 16, and the larger of the two wins, so a short name changes nothing.
  EXPECT_EQ(BackdropCard::cardWidth({}, manifest), 128);
  EXPECT_EQ(BackdropCard::cardWidth({shortName}, manifest), 128);
  EXPECT_EQ(BackdropCard::cardWidth({shortName, longName}, manifest),
            std::ceil(metrics.horizontalAdvance(longName)) + 16);
  // Now the thumbnail with its frame needs 4 + 8 = 12. With no names the text part is 0 + 16 = 16
  // and wins, so 16 is the smallest width a card gets.
  manifest.thumbnail.width = 4;
  EXPECT_EQ(BackdropCard::cardWidth({}, manifest), 16);
  EXPECT_EQ(BackdropCard::cardWidth({shortName}, manifest),
            std::ceil(metrics.horizontalAdvance(shortName)) + 16);
}

TEST_F(SkinChipTest, AProminentChipIsTallerWithTheSkinsSwatchBehindTheSample) {
  struct Case {
    CandidateSkin skin;
    bool prominent;
    int height;
  };
  for (const Case& c : {Case{CandidateSkin::sand, false, 44}, Case{CandidateSkin::mintBubble, true, 66}}) {
    SCOPED_TRACE(std::string(core::rawValue(c.skin)));
    SkinChip chip(c.skin, "name", false, c.prominent, [] {});
    lay(chip, 120);
    EXPECT_EQ(chip.frame()->thumbnail()->height(), c.height);
    EXPECT_EQ(chip.isProminent(), c.prominent);
    // A plain chip has no canvas at all, so the pointer has to be tested before it is used.
    EXPECT_EQ(chip.canvas() != nullptr, c.prominent);
    if (chip.canvas()) {
      // A cast to a reference throws when the type is wrong, so this also checks that the canvas
      // comes from the previews the fixture provided.
      EXPECT_EQ(dynamic_cast<CandidatePreviewCanvas&>(*chip.canvas()).skin(), c.skin);
    }
    EXPECT_EQ(dynamic_cast<CandidateSkinSample&>(*chip.sample()).skin(), c.skin);
    // The sample is 4 points inside the tile.
    EXPECT_EQ(chip.sample()->geometry(), chip.frame()->thumbnail()->rect().adjusted(4, 4, -4, -4));
    EXPECT_EQ(chip.objectName().toStdString(), "candidate-skin-" + std::string(core::rawValue(c.skin)));
    EXPECT_EQ(chip.text(), QStringLiteral("name"));
  }
}

}  // namespace
}  // namespace tolv::app
