// A device row over the devices model with the loopback sync service.
#include "TolvType/Settings/Devices/device_row_new.h"

#include <gtest/gtest.h>

#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_info_tip.h"
#include "TolvType/Kit/we_symbol.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/tests/Settings/Devices/cross_device_fixture.h"
#include "TolvType/tests/Settings/kit_children.h"

namespace tolv::app {
namespace {

using Device = DeviceRowNew::Device;

TEST(DeviceRowNew, ChoosesTheSymbolByPlatform) {
  struct Case {
    const char* platform;
    const char* symbol;
  };
  // Matching is by exact, case-sensitive platform name: "MACOS" and the empty string both end at
  // "candybarphone", the same symbol as "android".
  for (const auto& c :
       {Case{"macos", "desktopcomputer"}, Case{"windows", "pc"}, Case{"ios", "iphone"},
        Case{"android", "candybarphone"}, Case{"", "candybarphone"}, Case{"MACOS", "candybarphone"}}) {
    EXPECT_EQ(DeviceRowNew::symbolName(c.platform).name(), c.symbol) << c.platform;
  }
}

TEST(DeviceRowNew, NamesTheDeviceAndItsLastActivity) {
  // The expected subtitles hold English words, so the language has to be set before any text is
  // built. It outlasts the test body, which is why zh is applied again at the end.
  core::L10n::apply(core::UiLanguage::en);
  struct Case {
    const char* name;
    Device device;
    const char* title;
    const char* subtitle;
  };
  // The time is cut after the minutes and its T becomes a space: "2024-05-01T09:30:12Z" gives
  // "2024-05-01 09:30". A shorter value is kept whole and an empty one becomes a dash. An empty
  // model still leaves its separators in place, hence the two dots side by side.
  const Case cases[] = {
      {"named",
       {"d", "macos", "Desk", "MacBook", "2024-05-01T09:30:12Z", false, false},
       "Desk",
       "macos · MacBook · last active 2024-05-01 09:30"},
      {"unnamed shows its model",
       {"d", "ios", "", "iPhone 15", "", false, false},
       "iPhone 15",
       "ios · iPhone 15 · last active —"},
      {"short time shown whole",
       {"d", "windows", "PC", "", "2024-05-01T09", false, false},
       "PC",
       "windows ·  · last active 2024-05-01 09"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DeviceRowNew::title(c.device), QString::fromUtf8(c.title));
    EXPECT_EQ(DeviceRowNew::subtitle(c.device), QString::fromUtf8(c.subtitle));
  }
  core::L10n::apply(core::UiLanguage::zh);
}

class DeviceRowNewTest : public testing::CrossDeviceFixture {
 protected:
  // Collects the texts in the order the search finds the buttons and expects each one to be
  // enabled on the way. A disabled button fails the test but still appears in the list.
  static std::vector<QString> buttonTexts(const QWidget& row) {
    std::vector<QString> texts;
    for (auto* button : testing::kitChildren<WeButton>(row)) {
      EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
      texts.push_back(button->text());
    }
    return texts;
  }
};

TEST_F(DeviceRowNewTest, OnlyThisComputersRowOffersPairingAndSignsOut) {
  signIn();
  // The first of the two trailing flags marks the row of this computer; it is the only flag that
  // differs between the two devices.
  const Device self{"d-1", "macos", "Desk", "Mac", "", true, false};
  const Device other{"d-2", "ios", "Phone", "iPhone", "", false, false};
  DeviceRowNew own(*model, self);
  DeviceRowNew theirs(*model, other);
  // The order counts as well as the texts, since the clicks below pick their buttons by front()
  // and back().
  EXPECT_EQ(buttonTexts(own), (std::vector<QString>{"Show Pairing Code", "Rename", "Sign Out"}));
  EXPECT_EQ(buttonTexts(theirs), (std::vector<QString>{"Rename", "Remove"}));
  EXPECT_TRUE(testing::kitChildren<WeButton>(own).front()->isPrimary());
  EXPECT_EQ(testing::kitChildren<WeInfoTip>(own).size(), 1u);
  EXPECT_TRUE(testing::kitChildren<WeInfoTip>(theirs).empty());
  EXPECT_EQ(testing::kitChildren<WeSymbol>(own).front()->symbol().name(), "desktopcomputer");
  EXPECT_EQ(testing::kitChildren<WeSymbol>(theirs).front()->symbol().name(), "iphone");

  // Removing another device asks with its name; declining sends nothing.
  testing::kitChildren<WeButton>(theirs).back()->click();
  // An assertion that stops the test here, because the next lines index into the list.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Remove Device");
  EXPECT_NE(asked[0].message.find("Phone"), std::string::npos);
  testing::kitChildren<WeButton>(own).back()->click();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].title, "Sign Out This Computer");
  // Leaves time for a request to go out. Without the wait the list could be empty just because
  // nothing had been sent yet.
  settleFor();
  EXPECT_TRUE(revoked.empty());

  // The first button of the own row is "Show Pairing Code". The code reaches the model some time
  // after the click, so the test waits for it, and stops if it does not come, before dereferencing
  // it.
  testing::kitChildren<WeButton>(own).front()->click();
  ASSERT_TRUE(settle([this] { return model->pairingCode().has_value(); }));
  EXPECT_EQ(*model->pairingCode(), "482913");
}

}  // namespace
}  // namespace tolv::app
