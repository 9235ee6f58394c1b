/*
 * Checks the sheet that shows a stored 32-bit mask as check boxes, with the toggle at index i
 * standing for bit i. Each test builds the sheet after reloading the model, and clicks must change
 * the stored mask without touching the other bits.
 */
#include "TolvType/Settings/Pages/zh_fuzzy_sheet.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

#include <gtest/gtest.h>

#include "TolvType/Settings/Pages/zh_fuzzy_pairs.h"
#include "TolvType/Kit/we_check_box.h"
#include "TolvType/tests/Settings/settings_model_fixture.h"

namespace tolv::app {
namespace {

using ZhFuzzySheetTest = testing::SettingsModelTest;

struct Case {
  const char* name;
  std::uint32_t stored;
  std::initializer_list<std::pair<int, bool>> toggles;  // pair index, new state
  std::uint32_t expected;
};

TEST_F(ZhFuzzySheetTest, EachToggleChangesOnlyItsOwnBitOfTheStoredMask) {
  // Pairs 3 and 6 give 0x08 + 0x40 = 0x48, and bits 0 to 10 together give 0x7FF. Clearing bit 0 of
  // 0x80000001 must keep bit 31, which has no toggle.
  const Case cases[] = {
      {"n = l, then an = ang", 0, {{3, true}, {6, true}}, 0x48},
      {"every pair on",
       0,
       {{0, true},
        {1, true},
        {2, true},
        {3, true},
        {4, true},
        {5, true},
        {6, true},
        {7, true},
        {8, true},
        {9, true},
        {10, true}},
       0x7FF},
      {"a bit without a pair survives", 0x80000001, {{0, false}}, 0x80000000},
      {"off again", 0x48, {{3, false}}, 0x40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings->setZhFuzzyMask(c.stored);
    model->reload();
    ZhFuzzySheet sheet(*model);
    for (const auto& [index, on] : c.toggles) {
      WeCheckBox* toggle = sheet.toggles().at(static_cast<std::size_t>(index));
      // A click flips the box, so it must start in the opposite state to reach the wanted one.
      ASSERT_NE(toggle->isOn(), on);
      toggle->click();
      EXPECT_EQ(toggle->isOn(), on);
    }
    EXPECT_EQ(settings->zhFuzzyMask(), c.expected);
  }
}

TEST_F(ZhFuzzySheetTest, ShowsTheStoredMaskInPairOrder) {
  // Sets bits 0, 10 and 31; the last has no toggle and must light none.
  settings->setZhFuzzyMask(0x80000001 | 0x400);
  model->reload();
  ZhFuzzySheet sheet(*model);
  ASSERT_EQ(sheet.toggles().size(), kZhFuzzyPairs.size());
  for (std::size_t index = 0; index < kZhFuzzyPairs.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(sheet.toggles()[index]->accessibleTitle().toStdString(), kZhFuzzyPairs[index].label);
    EXPECT_EQ(sheet.toggles()[index]->isOn(), index == 0 || index == 10);
  }
  // Stored masks depend on the pair order, so two positions are pinned by name.
  EXPECT_EQ(kZhFuzzyPairs[3].label, "n = l");
  EXPECT_EQ(kZhFuzzyPairs[10].label, "uan = uang");
}

TEST_F(ZhFuzzySheetTest, FactoryMaskHasEveryToggleOff) {
  model->reload();
  ZhFuzzySheet sheet(*model);
  for (const WeCheckBox* toggle : sheet.toggles()) EXPECT_FALSE(toggle->isOn());
}

}  // namespace
}  // namespace tolv::app
