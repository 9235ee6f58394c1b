/*
 * Drives the phrase panel against a real phrase store and a scripted text field: keys pick a
 * phrase, the main queue carries the insertion, and the field shows what arrived. The panel
 * reaches its surroundings through callbacks that read the fixture's members, so a test changes
 * the selection, clipboard or Latin mode by assigning them. Showing the panel may add a language's
 * preset phrases, which tests with their own list prevent by marking the language as seeded first.
 * Changes in the store reach a visible panel after the queue has run.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Phrases/phrase_presets.h"
#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Panels/phrase_panel.h"
#include "TolvType/Panels/tool_list_row.h"
#include "TolvType/Panels/tool_list_view.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

using platform::InputMethodEvent;

constexpr std::uint16_t kDown = 125;
constexpr std::uint16_t kUp = 126;
constexpr std::uint16_t kReturn = 36;

class PhrasePanelTest : public ControllerTest {
 protected:
  void SetUp() override {
    // The base class comes first because settings, queue and server, used right after it, belong
    // to it.
    ControllerTest::SetUp();
    settings->setInputLanguage(core::Language::mnCyrl);
    queue.runPending();
    id = connect(field);
    server->activate(id);
    field->setText("Сайн ");
    store = std::make_unique<core::PhraseStore>(root / "user_phrases.json", &center);
  }
  void TearDown() override {
    // Taken down in reverse order of dependence: the panel holds a plain pointer to the store, and
    // the store one to the base fixture's center.
    phrases.reset();
    store.reset();
    ControllerTest::TearDown();
  }
  PhrasePanel& panel() {
    // Built at the first call and reused afterwards, so hide and show in a test act on the same
    // panel. The first call must come after SetUp has created the store.
    if (phrases) return *phrases;
    NonActivatingToolPanel::Environment environment;
    environment.tracker = &active;
    environment.mainQueue = &queue;
    environment.settings = sharedSettings;
    environment.screens = {[this] { return screens; }, [] { return QPointF(700, 400); }};
    PhrasePanel::Services services;
    services.store = store.get();
    services.center = &center;
    services.selectedText = [this](int maxLength) {
      // The cut is made on a QString and so counts UTF-16 units, which keeps a multi-byte
      // character such as 字 whole.
      return QString::fromStdString(selection).left(maxLength).toStdString();
    };
    services.clipboardText = [this] { return clipboard; };
    services.flash = [this](const std::string& hint) { hints.push_back(hint); };
    services.latinModeOn = [this] { return latinOn; };
    services.openPhrasesPage = [this](const std::optional<core::UserPhrase>& editing) {
      // A request for the page without a phrase to edit is recorded as an empty string.
      opened.push_back(editing ? editing->text : "");
    };
    phrases = std::make_unique<PhrasePanel>(environment, services);
    return *phrases;
  }
  std::vector<std::string> rows() const {
    std::vector<std::string> texts;
    for (const auto& phrase : store->ordered(true)) texts.push_back(phrase.text);
    return texts;
  }
  bool press(std::uint16_t keyCode, std::uint32_t modifiers = 0) {
    // Hands the key straight to the panel, past the server. True means that the panel took it,
    // false that it is left to the client.
    return panel().handleKeyDown(key(keyCode, "", modifiers));
  }

  std::unique_ptr<core::PhraseStore> store;
  std::unique_ptr<PhrasePanel> phrases;
  std::shared_ptr<platform::ScriptedTextField> field;
  platform::InputMethodServer::ConnectionId id = 0;
  std::string selection;
  std::string clipboard;
  bool latinOn = false;
  std::vector<std::string> hints;
  std::vector<std::string> opened;
};

TEST_F(PhrasePanelTest, DownAndReturnInsertTheSecondPhraseWhichThenLeadsTheList) {
  // Marks the language as already seeded, so the list holds just the phrases added below.
  settings->setPhrasePresetsSeeded({"mn_cyrl"});
  store->add("Баярлалаа", "");
  store->add("Сайн уу", "");
  panel().show();
  ASSERT_TRUE(panel().isVisible());
  // The phrase added last is listed first.
  EXPECT_EQ(panel().navigation().items(), (std::vector<std::string>{"Сайн уу", "Баярлалаа"}));
  EXPECT_EQ(panel().navigation().selectedIndex(), 0);

  EXPECT_TRUE(press(kDown));
  EXPECT_TRUE(press(kDown)) << "the last row keeps the selection and still takes the key";
  EXPECT_EQ(panel().navigation().selectedIndex(), 1);
  EXPECT_TRUE(press(kReturn));
  EXPECT_FALSE(panel().isVisible());
  // Return hides the panel at once, but the text is written by a queued task, so the field is
  // compared after the queue has run.
  queue.runPending();
  EXPECT_EQ(field->rendering(), "Сайн Баярлалаа|");

  panel().show();
  // Using a phrase moves it to the front, and a new showing starts with the first row selected
  // instead of the earlier index 1.
  EXPECT_EQ(panel().navigation().items().front(), "Баярлалаа");
  EXPECT_EQ(panel().navigation().selectedIndex(), 0);
}

TEST_F(PhrasePanelTest, KeysWithShortcutModifiersOrOnAnEmptyListAreLeftToTheClient) {
  settings->setPhrasePresetsSeeded({"mn_cyrl"});
  panel().show();
  EXPECT_FALSE(press(kDown)) << "empty list";
  store->add("Сайн уу", "");
  // The store now has a phrase, so it is the modifier and not an empty list that makes the panel
  // decline Return.
  for (const std::uint32_t modifier : {InputMethodEvent::kCommand, InputMethodEvent::kOption,
                                       InputMethodEvent::kControl}) {
    EXPECT_FALSE(press(kReturn, modifier)) << modifier;
  }
  // Up on the first row has nowhere to go, yet the key is still taken, so it does not move the
  // caret in the client.
  EXPECT_TRUE(press(kUp));
  EXPECT_TRUE(panel().isVisible());
  queue.runPending();
  EXPECT_TRUE(field->insertions().empty());
}

TEST_F(PhrasePanelTest, QuickAddTakesTheSelectionElseTheClipboardWithinTheLimit) {
  struct Case {
    const char* name;
    std::string selection;
    std::string clipboard;
    std::optional<std::string> stored;
    std::string hint;
  };
  std::string chinese600;
  for (int i = 0; i < 600; ++i) chinese600 += "字";
  // The character takes three bytes in UTF-8, so 500 characters are the first 1,500 bytes.
  const std::string chinese500 = chinese600.substr(0, 500 * 3);
  // The two sources treat the limit of 500 differently: a selection of 600 characters is cut to
  // 500 and stored, while a clipboard of 501 is refused with a hint. A selection of nothing but
  // white space counts as none, and stored text is trimmed at both ends.
  const Case cases[] = {
      {"a long selection is cut", chinese600 + "  ", "clip", chinese500, "phrase.panel.added"},
      {"blank selection falls back", " \n ", "  copied text \n", "copied text", "phrase.panel.added"},
      {"clipboard over the limit", "", std::string(501, 'x'), std::nullopt, "phrase.add.invalidText"},
      {"nothing at all", "", " ", std::nullopt, "phrase.panel.addNothing"},
  };
  settings->setPhrasePresetsSeeded({"mn_cyrl"});
  panel().show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store->clear();
    hints.clear();
    selection = c.selection;
    clipboard = c.clipboard;
    EXPECT_EQ(panel().addFromSelectionOrClipboard(), c.stored.has_value());
    EXPECT_TRUE(rows() == (c.stored ? std::vector<std::string>{*c.stored} : std::vector<std::string>{}));
    // The hint about an invalid text is the one with a placeholder, which is filled with the
    // limit.
    const std::string expected = c.hint == "phrase.add.invalidText" ? core::L10n::t(c.hint, "500")
                                                                    : core::L10n::t(c.hint);
    EXPECT_EQ(hints, std::vector<std::string>{expected});
  }
  EXPECT_TRUE(panel().isVisible());
}

TEST_F(PhrasePanelTest, PresetsAreSeededOncePerLanguageAndLatinModeSeedsLatin) {
  // A phrase of the user's own is there before the first showing, so the count below is 1 plus the
  // presets.
  store->add("mine", "");
  settings->setInputLanguage(core::Language::zh);
  panel().show();
  const auto zh = core::PhrasePresets::forLanguage("zh");
  ASSERT_EQ(store->count(), 1 + zh.size());
  EXPECT_EQ(store->all().front().text, "mine") << "presets come after the user's phrases";
  EXPECT_EQ(settings->phrasePresetsSeeded(), std::set<std::string>{"zh"});

  // The store is emptied but the seeded mark in the settings stays. That mark decides, so presets
  // the user deleted do not come back.
  store->clear();
  panel().hide();
  panel().show();
  EXPECT_EQ(store->count(), 0u) << "a language is seeded only once";

  panel().hide();
  // The input language is still Chinese; Latin mode takes precedence over it and is seeded under
  // its own key, "latin".
  latinOn = true;
  panel().show();
  EXPECT_EQ(store->count(), core::PhrasePresets::forLanguage("latin").size());
  EXPECT_EQ(settings->phrasePresetsSeeded(), (std::set<std::string>{"latin", "zh"}));
}

TEST_F(PhrasePanelTest, AVisiblePanelRedrawsOnStoreChangesKeepingTheSelection) {
  settings->setPhrasePresetsSeeded({"mn_cyrl"});
  store->add("three", "");
  store->add("two", "");
  store->add("one", "");
  panel().show();
  press(kDown);
  press(kDown);
  // The order is one, two, three, and two presses of Down selected index 2. Removing the first
  // phrase leaves two rows, so index 2 no longer exists and the selection falls back to 0.
  store->remove(store->ordered(true).front().id);
  // The redraw after a store change is queued, so the items are compared after this.
  queue.runPending();
  EXPECT_EQ(panel().navigation().items(), (std::vector<std::string>{"two", "three"}));
  EXPECT_EQ(panel().navigation().selectedIndex(), 0) << "out of range goes to the first row";
  auto* view = panel().window()->findChild<ToolListView*>();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->rows().size(), 2u);
  EXPECT_TRUE(view->rows()[0]->isSelected());

  // Hovering selects; the next key moves on from there.
  QEvent enter(QEvent::HoverEnter);
  // The hover event goes directly to the second row, without a real pointer, and must change the
  // same selection that the arrow keys move.
  QApplication::sendEvent(view->rows()[1], &enter);
  EXPECT_EQ(panel().navigation().selectedIndex(), 1);
  press(kUp);
  EXPECT_EQ(panel().navigation().selectedIndex(), 0);
}

TEST_F(PhrasePanelTest, RowsShowLineBreaksAsReturnSymbols) {
  EXPECT_EQ(ToolListRow::displayText("a\nb\nc"), QString::fromUtf8("a \u23CE b \u23CE c"));
}

}  // namespace
}  // namespace tolv::app::testing
