/*
 * Drives the whole appearance page against a settings model of the test's own. A click or a slider
 * move goes through the page into the model and the stored settings at once, while the live
 * candidate preview catches up when events are processed, so settle has to come before any look at
 * it. Settings written directly to the store need model->reload() before the page is built.
 * Controls are found by their translated titles, and the fixture supplies the catalogs and
 * previews. The adaptive grid is tested apart, on plain widgets.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/Catalogs/skin_colors.h"
#include "TolvType/CandidatePanel/candidate_chrome_view.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"
#include "TolvType/CandidatePanel/candidate_preview_live.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Kit/we_segmented.h"
#include "TolvType/Kit/we_slider.h"
#include "TolvType/Kit/we_switch.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/we_tryout_card.h"
#include "TolvType/Settings/Pages/appearance_adaptive_grid.h"
#include "TolvType/Settings/Pages/appearance_backdrop_card.h"
#include "TolvType/Settings/Pages/appearance_page.h"
#include "TolvType/Settings/Pages/appearance_skin_chip.h"
#include "TolvType/Settings/Pages/appearance_theme_card.h"
#include "TolvType/Settings/Pages/settings_root_view.h"
#include "TolvType/tests/Settings/Pages/appearance_fixture.h"
#include "TolvType/tests/Settings/Pages/page_widget_search.h"

namespace tolv::app {
namespace {

using Key = core::SettingsKey;

// Looked up on each call, in the language applied at that moment, so it agrees with the page as
// long as the language has not changed in between.
QString text(std::string_view key) { return QString::fromStdString(core::L10n::t(key)); }

using testing::findAll;
using testing::findTitled;

// The candidate window's live preview the fixture hands in.
CenteringContainer& live(const AppearancePage& page) {
  // Throws if the page holds another kind of preview, which ends the test instead of going on with
  // a wrong pointer.
  return dynamic_cast<CenteringContainer&>(*page.livePreview());
}

// Lets the preview follow the model.
void settle() { QApplication::processEvents(); }

// Counting, rather than looking for the chosen card, catches both an old mark left behind and a
// missing one.
template <class Card>
int selectedCount(const std::vector<Card*>& cards) {
  int count = 0;
  for (const Card* card : cards) count += card->isSelected() ? 1 : 0;
  return count;
}

using AppearancePageTest = testing::AppearanceTest;

TEST_F(AppearancePageTest, EveryCardWritesItsChoiceAndExactlyTheChosenOneIsMarked) {
  model->reload();
  AppearancePage page(*model);
  // One card for each value, so the loops below cover every choice.
  ASSERT_EQ(page.themeCards().size(), core::allCases<core::AppTheme>().size());
  ASSERT_EQ(page.backdropCards().size(), core::allCases<core::Backdrop>().size());
  for (AppThemeCard* card : page.themeCards()) {
    SCOPED_TRACE(std::string(core::rawValue(card->theme())));
    // Emptied for each card, so that the comparison below sees the notifications of this click
    // alone: exactly one, for the theme.
    posted.clear();
    card->click();
    EXPECT_EQ(settings->get(Key::appTheme), card->theme());
    EXPECT_EQ(posted, std::vector<std::string>{"app_theme"});
    EXPECT_TRUE(card->isSelected());
    EXPECT_EQ(selectedCount(page.themeCards()), 1);
  }
  for (BackdropCard* card : page.backdropCards()) {
    SCOPED_TRACE(std::string(core::rawValue(card->backdrop())));
    card->click();
    EXPECT_EQ(settings->get(Key::backdrop), card->backdrop());
    EXPECT_TRUE(card->isSelected());
    EXPECT_EQ(selectedCount(page.backdropCards()), 1);
  }
  // The grid and the bubble row write the same setting. They are counted as one list because
  // choosing a chip in one has to clear the mark in the other.
  std::vector<SkinChip*> chips = page.skinChips();
  chips.insert(chips.end(), page.bubbleChips().begin(), page.bubbleChips().end());
  for (SkinChip* chip : chips) {
    SCOPED_TRACE(std::string(core::rawValue(chip->skin())));
    chip->click();
    EXPECT_EQ(settings->get(Key::skin), chip->skin());
    EXPECT_EQ(selectedCount(chips), 1);
    EXPECT_TRUE(chip->isSelected());
    // The setting and the mark have changed by now, but the preview is updated from the event
    // loop.
    settle();
    EXPECT_EQ(live(page).panel()->state().skin, chip->skin());
  }
}

TEST_F(AppearancePageTest, ChoosingTheSelectedSkinAgainLeavesThePreviewAsItWas) {
  // Written straight to the store, so the reload has to follow before the page is built.
  settings->set(Key::skin, core::CandidateSkin::indigo);
  model->reload();
  AppearancePage page(*model);
  // A copy, not a reference, so a later change in the panel cannot alter what it is compared with.
  const auto before = live(page).panel()->state().candidates;
  const QSize size = live(page).chrome()->size();
  for (SkinChip* chip : page.skinChips())
    if (chip->skin() == core::CandidateSkin::indigo) chip->click();
  settle();
  EXPECT_EQ(settings->get(Key::skin), core::CandidateSkin::indigo);
  EXPECT_EQ(selectedCount(page.skinChips()), 1);
  EXPECT_EQ(live(page).panel()->state().candidates, before);
  EXPECT_EQ(live(page).chrome()->size(), size);
}

TEST_F(AppearancePageTest, FlatSkinsFillTheGridAndBubbleSkinsTheRowInSkinOrder) {
  model->reload();
  AppearancePage page(*model);
  // The expected lists are split from the enumeration by whether a skin has a bubble, which keeps
  // the order of its values in both.
  std::vector<core::CandidateSkin> flat;
  std::vector<core::CandidateSkin> bubbles;
  for (const auto skin : core::allCases<core::CandidateSkin>())
    (core::bubble(skin) ? bubbles : flat).push_back(skin);
  // With no bubble skins an empty row would match an empty list and the comparison would prove
  // nothing.
  ASSERT_FALSE(bubbles.empty());
  // Checks the form of each chip while collecting the skins: plain in the grid, prominent in the
  // row.
  const auto skins = [](const std::vector<SkinChip*>& chips, bool prominent) {
    std::vector<core::CandidateSkin> found;
    for (const SkinChip* chip : chips) {
      EXPECT_EQ(chip->isProminent(), prominent);
      found.push_back(chip->skin());
    }
    return found;
  };
  EXPECT_EQ(skins(page.skinChips(), false), flat);
  EXPECT_EQ(skins(page.bubbleChips(), true), bubbles);
  EXPECT_EQ(page.skinChips().front()->text(), text("skin.paper"));
}

TEST_F(AppearancePageTest, SlidersWriteTheirSettingsAndThePreviewFollows) {
  model->reload();
  AppearancePage page(*model);
  struct Case {
    const char* label;
    std::int64_t value;
    std::function<std::int64_t()> stored;
    std::function<double()> shown;
  };
  // The functions in the table read through this pointer when they are called, not when the table
  // is made. That lets one entry give the stored value right after the move and the shown value
  // after settle.
  auto* preview = &live(page);
  const Case cases[] = {
      {"candidate.size", 27, [&] { return settings->candidateFontSize(); },
       [&] { return preview->panel()->state().metrics.fontSize; }},
      {"panel.cornerRadius", 5, [&] { return settings->get(Key::panelCornerRadius); },
       [&] { return preview->chrome()->radius(); }},
      {"panel.padding", 15, [&] { return settings->get(Key::panelPadding); },
       [&] { return preview->panel()->state().metrics.hPadding; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WeSlider* slider = findTitled<WeSlider>(page, text(c.label));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->width(), 180);
    // Moves the slider by value through its accessible interface, so no mouse position has to be
    // worked out from its width.
    slider->setAccessibleCurrentValue(static_cast<double>(c.value));
    EXPECT_EQ(c.stored(), c.value);
    settle();
    EXPECT_EQ(c.shown(), static_cast<double>(c.value));
    // The number beside the slider.
    bool labelled = false;
    for (WeText* label : findAll<WeText>(*slider->parentWidget()))
      labelled = labelled || (label->text() == QString::number(c.value) && label->isAccessibleHidden());
    EXPECT_TRUE(labelled);
  }
}

TEST_F(AppearancePageTest, SwitchesAndTheLayoutControlWriteTheirSettings) {
  model->reload();
  AppearancePage page(*model);
  const std::pair<const char*, core::BoolKey> switches[] = {
      {"appearance.correctionMark", Key::correctionMark},
      {"statusbar.title", Key::statusBar},
      {"appearance.keySound", Key::keySound},
  };
  for (const auto& [title, key] : switches) {
    SCOPED_TRACE(title);
    WeSwitch* control = findTitled<WeSwitch>(page, text(title));
    ASSERT_NE(control, nullptr);
    // The expectation is the opposite of whatever is stored, so the test does not depend on the
    // defaults.
    const bool before = settings->get(key);
    posted.clear();
    control->click();
    EXPECT_EQ(settings->get(key), !before);
    EXPECT_EQ(posted, std::vector<std::string>{std::string(key.key)});
  }
  settle();
  EXPECT_EQ(live(page).panel()->state().showsCorrectionMark, settings->get(Key::correctionMark));

  // The value type is part of the widget's type, so this finds controls for the candidate layout
  // and no other segmented control.
  const auto segmented = findAll<WeInlineSegmented<core::CandidateLayout>>(page);
  ASSERT_EQ(segmented.size(), 1U);
  ASSERT_EQ(segmented.front()->count(), 2);
  EXPECT_EQ(segmented.front()->segment(1)->text(), text("candidate.layout.vertical"));
  segmented.front()->segment(1)->click();
  EXPECT_EQ(settings->get(Key::candidateLayout), core::CandidateLayout::vertical);
  settle();
  EXPECT_EQ(live(page).panel()->state().layout, core::CandidateLayout::vertical);
  // The page's own record of what it previews has to agree with the panel that draws it.
  EXPECT_EQ(page.shownPreview().layout, core::CandidateLayout::vertical);
}

TEST_F(AppearancePageTest, TheKeyVolumeMovesInStepsOfFivePerCent) {
  // The sound starts off, so that the row of the volume can be seen to become enabled, and 42 is
  // chosen because it is not a multiple of 5.
  settings->set(Key::keySound, false);
  settings->set(Key::keySoundVolume, 42);
  model->reload();
  AppearancePage page(*model);
  WeSlider* slider = findTitled<WeSlider>(page, text("appearance.keyVolume"));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(page.volumeLabel()->text(), "42%");
  // The slider counts in steps of 5 per cent: 42 / 5 = 8.4 gives step 8, which reads as 40%. The
  // label still shows the stored 42, so showing the page does not round the setting.
  EXPECT_EQ(slider->accessibleCurrentValue(), 8);
  EXPECT_EQ(slider->accessibleValueText(), "40%");
  EXPECT_FALSE(page.volumeRow()->isEnabled()) << "the key sound is off";
  findTitled<WeSwitch>(page, text("appearance.keySound"))->click();
  EXPECT_TRUE(page.volumeRow()->isEnabled());
  // Step 13 is stored as 13 × 5 = 65, and step 2 below as 10.
  slider->setAccessibleCurrentValue(13);
  EXPECT_EQ(settings->get(Key::keySoundVolume), 65);
  EXPECT_EQ(page.volumeLabel()->text(), "65%");
  slider->setAccessibleCurrentValue(2);
  EXPECT_EQ(settings->get(Key::keySoundVolume), 10);
}

TEST_F(AppearancePageTest, TheDropdownsShowTheModelsChoicesAndThePreviewTakesTheAppearance) {
  model->reload();
  QWidget window;
  window.setPalette(ZaRI::appearancePalette(core::AppearanceMode::light));
  // Made as a child of the window, which owns it and hands down its light palette.
  auto* page = new AppearancePage(*model, &window);
  auto* mode = findTitled<WeDropdownBase>(*page, text("appearance.mode"));
  auto* language = findTitled<WeDropdownBase>(*page, text("ui.language"));
  ASSERT_NE(mode, nullptr);
  ASSERT_NE(language, nullptr);
  EXPECT_EQ(mode->selectedLabel(), text("appearance.system"));
  EXPECT_EQ(language->selectedLabel(), text("ui.language.system"));
  // Changed through the model, not the dropdown, to show that the dropdown follows changes made
  // elsewhere.
  model->setSetting(Key::appearance, core::AppearanceMode::dark);
  EXPECT_EQ(settings->get(Key::appearance), core::AppearanceMode::dark);
  EXPECT_EQ(mode->selectedLabel(), text("appearance.dark"));
  settle();
  // The second argument asks for the dark colours. The window's palette is still light, so they
  // can only come from the setting.
  EXPECT_EQ(live(*page).chrome()->colors(), core::colors(settings->get(Key::skin), true))
      << "dark in a light window";
}

TEST_F(AppearancePageTest, TheCandidatePlaceDropdownShowsTheChoiceOfTheSettings) {
  model->reload();
  AppearancePage page(*model);
  auto* place = findTitled<WeDropdownBase>(page, text("candidate.place"));
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->selectedLabel(), text("candidate.place.auto"));
  for (const auto choice : core::allCases<core::CandidateWindow>()) {
    SCOPED_TRACE(std::string(core::rawValue(choice)));
    model->setSetting(Key::candidateWindow, choice);
    EXPECT_EQ(settings->get(Key::candidateWindow), choice);
    // The key of each label ends in the raw value of its choice, so a new choice needs a text
    // under that name.
    EXPECT_EQ(place->selectedLabel(), text("candidate.place." + std::string(core::rawValue(choice))));
  }
}

TEST(AdaptiveGridLayout, FitsAsManyColumnsOfTheItemWidthAsTheWidthAllowsFromTheLeadingEdge) {
  struct Case {
    const char* name;
    int width;
    Qt::LayoutDirection direction;
    std::vector<QPoint> origins;
    int height;
  };
  // A column takes 100 plus a gap of 10. At 340, (340 + 10) / 110 gives 3 columns, and two rows
  // need 50 + 10 + 50 = 110. Right to left the first item starts at 340 - 100 = 240, and the spare
  // 20 stays on the left. At 60 not even one fits, yet one column is kept: 5 × 50 + 4 × 10 = 290.
  const Case cases[] = {
      {"three columns", 340, Qt::LeftToRight, {{0, 0}, {110, 0}, {220, 0}, {0, 60}, {110, 60}}, 110},
      {"right to left", 340, Qt::RightToLeft, {{240, 0}, {130, 0}, {20, 0}, {240, 60}, {130, 60}}, 110},
      {"narrower than one item", 60, Qt::LeftToRight, {{0, 0}, {0, 60}, {0, 120}, {0, 180}, {0, 240}}, 290},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget box;
    box.setLayoutDirection(c.direction);
    auto* grid = new AdaptiveGridLayout(100, 10, &box);
    // Margins taken from the style would shift every origin in the table.
    grid->setContentsMargins(0, 0, 0, 0);
    std::vector<QWidget*> items;
    for (int i = 0; i < 5; ++i) {
      items.push_back(new QWidget);
      items.back()->setFixedSize(100, 50);
      // The item is created without a parent; adding it to the layout of the box makes the box its
      // owner.
      grid->addWidget(items.back());
    }
    EXPECT_EQ(grid->heightForWidth(c.width), c.height);
    EXPECT_EQ(grid->minimumSize(), QSize(100, 50)) << "a single column is no minimum";
    // Places the items directly, so the box need not be shown.
    grid->setGeometry(QRect(0, 0, c.width, c.height));
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i]->pos(), c.origins[i]) << i;
  }
}

TEST_F(AppearancePageTest, TheRootViewShowsThePageForTheAppearanceTabWithATryOutCardAtTheEnd) {
  model->reload();
  // The tab is chosen before the root view exists, so this covers the page it opens with and not a
  // later switch.
  model->setSelectedTab(SettingsTab::appearance);
  SettingsRootView root(*model, {});
  auto* page = dynamic_cast<AppearancePage*>(root.page());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(findAll<WeTryoutCard>(*page).size(), 1U);
}

}  // namespace
}  // namespace tolv::app
