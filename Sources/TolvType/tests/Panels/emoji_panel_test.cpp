/*
 * Runs the emoji panel against a scripted text field, from key press to inserted text. A key goes
 * to the panel's grid keyboard, which moves the selection or picks an item; the text is then
 * checked in the field once the queue has run. Pages and searches swap the keyboard's items,
 * columns and remember flag, and that flag decides whether a pick is added to the recents.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>

#include "TolvCore/Catalogs/emoji_data.h"
#include "TolvCore/Catalogs/emoji_recents.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Panels/emoji_panel.h"
#include "TolvType/Panels/glyph_filter.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

constexpr std::uint16_t kRight = 124;
constexpr std::uint16_t kDown = 125;
constexpr std::uint16_t kReturn = 36;

class EmojiPanelTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    core::testing::installBuildBundle();
    settings->setInputLanguage(core::Language::mnCyrl);
    // Lets work queued by the language change finish before a client connects.
    queue.runPending();
    id = connect(field);
    // The field has to be connected and active before anything is picked, since the picked text is
    // expected in it.
    server->activate(id);
    recents = std::make_unique<core::EmojiRecents>(root / "emoji_recents.json", &center);
    NonActivatingToolPanel::Environment environment;
    environment.tracker = &active;
    environment.mainQueue = &queue;
    environment.settings = sharedSettings;
    environment.screens = {[this] { return screens; }, [] { return QPointF(700, 400); }};
    emoji = std::make_unique<EmojiPanel>(environment, EmojiPanel::Services{recents.get(), &center});
  }
  void TearDown() override {
    // The panel was given a raw pointer to the recents, so it must be gone before they are.
    emoji.reset();
    recents.reset();
    ControllerTest::TearDown();
  }
  bool press(std::uint16_t keyCode) { return emoji->handleKeyDown(key(keyCode, "")); }
  // Builds the expected result from the catalogue with the panel's own limit and a font filter.
  // Fixed lists would break on a machine whose fonts draw fewer emoji.
  static std::vector<std::string> searched(const std::string& query) {
    return core::EmojiData::search(query, core::EmojiData::kPanelSearchLimit,
                                   [](std::string_view item) { return GlyphFilter::renderable(item, true); });
  }

  std::unique_ptr<core::EmojiRecents> recents;
  std::unique_ptr<EmojiPanel> emoji;
  std::shared_ptr<platform::ScriptedTextField> field;
  platform::InputMethodServer::ConnectionId id = 0;
};

// Right goes from 0 to 1 and Down adds a row of ten, giving 11; the size check makes sure that
// such an item exists. The expected rendering ends with a bar, the field's caret after the
// inserted text.
TEST_F(EmojiPanelTest, ArrowsMoveByColumnsAndRowsAndReturnInsertsAndRemembersTheEmoji) {
  emoji->show();
  const auto& keyboard = emoji->keyboard();
  ASSERT_GT(keyboard.items().size(), 12u);
  EXPECT_EQ(keyboard.columns(), 10);
  EXPECT_EQ(keyboard.selection(), 0);
  EXPECT_TRUE(press(kRight));
  EXPECT_TRUE(press(kDown));
  EXPECT_EQ(keyboard.selection(), 11);
  // A copy, because the keyboard's list may change once the pick is handled.
  const std::string picked = keyboard.items()[11];
  EXPECT_TRUE(press(kReturn));
  queue.runPending();
  EXPECT_EQ(field->rendering(), picked + "|");
  EXPECT_EQ(recents->list(), std::vector<std::string>{picked});
}

TEST_F(EmojiPanelTest, SearchFindsCatalogKeywordsInEachOfItsLanguages) {
  emoji->show();
  // One Chinese and one English keyword, then the English one in another case and with spaces
  // around it. The check that the expected list isn't empty matters: two empty lists would also
  // compare equal.
  for (const char* query : {"生日", "smile", "  Smile "}) {
    SCOPED_TRACE(query);
    emoji->setQuery(query);
    ASSERT_FALSE(searched(query).empty());
    EXPECT_EQ(emoji->keyboard().items(), searched(query));
    EXPECT_EQ(emoji->keyboard().columns(), 10);
  }
  emoji->setQuery("zzzz-nothing");
  EXPECT_TRUE(emoji->keyboard().items().empty());
  EXPECT_FALSE(press(kReturn)) << "without results the keys are the client's";
}

// The kaomoji page uses four wide columns and turns the remember flag off, so its pick reaches the
// field while the recents stay empty. That same empty list then serves to test the recents page,
// where Down is left to the client.
TEST_F(EmojiPanelTest, SymbolsAndKaomojiAreInsertedWithoutTouchingTheRecents) {
  emoji->show();
  emoji->setPage({EmojiPanel::Page::Kind::kaomoji, 0});
  EXPECT_EQ(emoji->keyboard().columns(), 4);
  EXPECT_FALSE(emoji->keyboard().remember());
  const std::string kaomoji = emoji->keyboard().items().front();
  EXPECT_TRUE(press(kReturn));
  queue.runPending();
  EXPECT_EQ(field->rendering(), kaomoji + "|");
  EXPECT_TRUE(recents->list().empty());

  emoji->show();
  emoji->setPage({EmojiPanel::Page::Kind::recents, 0});
  EXPECT_TRUE(emoji->keyboard().items().empty()) << "no recents: an empty text, no grid";
  EXPECT_FALSE(press(kDown));
}

}  // namespace
}  // namespace tolv::app::testing
