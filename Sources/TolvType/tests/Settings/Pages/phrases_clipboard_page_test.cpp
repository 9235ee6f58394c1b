/*
 * Checks the phrases and clipboard page from its text rules up to clicks and drags in a window.
 * Tests fill a phrase store or a clipboard history on disk, show the page over a settings model,
 * act on its widgets and then read the store, the history or the model again. Confirmations,
 * copying and the panel toggle go to recording hooks, so no dialog opens. The page rebuilds its
 * parts through posted events, so settle() has to run between a change and a new search for
 * widgets.
 */
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>

#include "Platform/Files/folders.h"
#include "Platform/tests/Files/test_files.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Catalogs/clipboard_history.h"
#include "TolvCore/Phrases/phrase_store.h"
#include "TolvType/Kit/Sheets/we_sheet_center.h"
#include "TolvType/Kit/Sheets/we_sheet_environment.h"
#include "TolvType/Kit/Sheets/we_sheet_layer.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Settings/Pages/phrases_clipboard_page.h"
#include "TolvType/tests/Settings/settings_model_fixture.h"

namespace tolv::app {
namespace {

namespace fs = std::filesystem;
using Key = core::SettingsKey;
using Sub = PhrasesClipPage::Sub;

// Finds widgets by their C++ type, in the order of the widget tree. isVisibleTo() ignores whether
// the root itself is on screen but leaves out parts hidden below it, such as those of the sub-page
// not in use.
template <class W>
std::vector<W*> findAll(const QWidget& root) {
  std::vector<W*> found;
  for (QWidget* widget : root.findChildren<QWidget*>())
    if (auto* typed = dynamic_cast<W*>(widget); typed && widget->isVisibleTo(&root)) found.push_back(typed);
  return found;
}

// Returns the first row with exactly this title, or null, which tests also use to show that a row
// is absent.
WeRow* rowTitled(const QWidget& root, const QString& title) {
  for (WeRow* row : findAll<WeRow>(root))
    if (row->title() == title) return row;
  return nullptr;
}

// Each row has buttons with the same titles, so all matches are returned; the first belongs to the
// topmost row, and the count tells how many rows are listed.
std::vector<WeButton*> buttonsTitled(const QWidget& root, const QString& title) {
  std::vector<WeButton*> found;
  for (WeButton* button : findAll<WeButton>(root))
    if (button->accessibleTitle() == title) found.push_back(button);
  return found;
}

// The rebuilt parts of a page show, and the old ones go, on the next turn.
void settle() {
  // The order matters: the first call delivers the rebuild, which may schedule old widgets for
  // deletion. Deferred deletions are not carried out by that call and need the second one.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// std::string(n, c) repeats a single byte, which cannot build a run of letters that take several
// bytes each.
std::string repeat(const std::string& piece, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += piece;
  return repeated;
}

QString text(std::string_view key) { return QString::fromStdString(core::L10n::t(key)); }

TEST(PhrasesClipPageText, ClipsAreCutAfter120CharactersAndFieldsKeepWhatTheyAllow) {
  core::L10n::apply(core::UiLanguage::en);
  const std::string a120(120, 'a');
  struct Case {
    const char* name;
    std::string typed;
    std::string shown;
  };
  // The limit counts what a reader sees as characters. 119 letters and a flag are 121 code points
  // but 120 characters, so nothing is cut. U+1820 takes 3 bytes in UTF-8: of 121 letters, 363
  // bytes, the first 120 stay, and the ellipsis comes on top of them.
  const Case clips[] = {
      {"120 characters in full", a120, a120},
      {"121 characters cut", a120 + "b", a120 + "\u2026"},
      {"line breaks stay", "one\ntwo", "one\ntwo"},
      // Characters, not bytes or code points: a flag of two code points is one.
      {"a flag is one character", std::string(119, 'x') + "\U0001F1F2\U0001F1F3",
       std::string(119, 'x') + "\U0001F1F2\U0001F1F3"},
      {"multi-byte letters", repeat("\u1820", 121), repeat("\u1820", 120) + "\u2026"},
  };
  for (const auto& c : clips) EXPECT_EQ(PhrasesClipPage::shownClipText(c.typed), c.shown) << c.name;

  // The field lowers A to Z and drops what is not a plain letter or digit, so the Ä goes instead
  // of turning into ä. At most 16 characters stay: of the 20 letters a to t, a to p.
  const std::pair<std::string, std::string> shortcuts[] = {
      {"Ab-1 x", "ab1x"},
      {"abcdefghijklmnopqrst", "abcdefghijklmnop"},
      {"ÄBC", "bc"},
      {"", ""},
  };
  for (const auto& [typed, kept] : shortcuts)
    EXPECT_EQ(PhrasesClipPage::shortcutFieldText(typed), kept) << typed;
  EXPECT_EQ(PhrasesClipPage::phraseFieldText(std::string(501, 'p')), std::string(500, 'p'));

  // The separator appears only between two parts; with neither a pin nor a shortcut the caption is
  // empty.
  core::UserPhrase phrase{.id = "p1", .text = "My address", .shortcut = "addr", .pinned = true};
  EXPECT_EQ(PhrasesClipPage::phraseCaption(phrase), "Pinned \u00b7 Shortcut addr");
  phrase.pinned = false;
  EXPECT_EQ(PhrasesClipPage::phraseCaption(phrase), "Shortcut addr");
  phrase.shortcut.clear();
  EXPECT_EQ(PhrasesClipPage::phraseCaption(phrase), "");
}

// The page over a phrase store and a clipboard history of the test's own,
// shown in a window with its sheet layer; confirmations answer `consents`.
class PhrasesClipPageTest : public testing::SettingsModelTest {
 protected:
  void SetUp() override {
    // Named after the running test, so that tests do not share files.
    folder = platform::Folders::home() / "phrases-page" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    platform::testing::freshFolder(folder);
    // Made before the base set-up, because operations() hands out a pointer to the store and must
    // not find it null.
    store = std::make_unique<core::PhraseStore>(folder / "user_phrases.json", &otherCenter);
    history = std::make_unique<core::ClipboardHistory>(folder / "clipboard_history.json", &otherCenter);
    SettingsModelTest::SetUp();
    settings->setUiLanguage(core::UiLanguage::en);
    core::L10n::apply(core::UiLanguage::en);
    // Attached to the window before the page is created as its child.
    setWeSheetCenter(&window, sheets);
  }

  // Keeps the base operations and replaces those the page needs here. An empty string as the
  // answer means consent; no value means the user declined.
  SettingsModel::Operations operations() override {
    auto operations = SettingsModelTest::operations();
    operations.phrases = store.get();
    operations.confirm = [this](const ConfirmQuestion& question) {
      questions.push_back(question);
      return consents ? std::optional<std::string>("") : std::nullopt;
    };
    operations.applyClipboardSettings = [] {};
    return operations;
  }

  // Call it after filling the stores and writing the settings, since the model reads them here.
  // The window owns the page, and `page` only points to it.
  PhrasesClipPage& showPage() {
    model->reload();
    // The window's environment reload reads the phrases.
    model->rereadPhrases();
    page = new PhrasesClipPage(*model,
                               {.clipboard = history.get(),
                                .toggleClipboardPanel = [this] { ++panelToggles; },
                                .copy = [this](const std::string& t) { copied.push_back(t); }},
                               &window);
    // Made after the page, so that it lies above it among the window's children.
    layer = std::make_unique<WeSheetLayer>(sheets, &window);
    window.resize(900, 700);
    window.show();
    settle();
    return *page;
  }

  // Sends a drag with the phrase's id as text into the row of `target`.
  void dragInto(const std::string& target) {
    // Brings earlier moves onto the page first, so that the row looked up is one of the current
    // list.
    settle();
    WeRow* row = rowTitled(*page, QString::fromStdString(target));
    ASSERT_NE(row, nullptr) << target;
    QMimeData item;
    // The text is only a payload; which phrase moves was fixed by beginDrag().
    item.setText("dragged");
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &item, Qt::LeftButton, Qt::NoModifier);
    // The drag goes to the widget around the row, which is the one that handles it. No drop is
    // sent: entering alone must move the phrase.
    QCoreApplication::sendEvent(row->parentWidget(), &enter);
    settle();
  }

  // Reads the store and not the page, so a move that only changed the view would not pass.
  std::vector<std::string> storedTexts() const {
    std::vector<std::string> texts;
    for (const auto& phrase : store->all()) texts.push_back(phrase.text);
    return texts;
  }

  fs::path folder;
  // The store and the history keep a pointer to it, so it is declared before them and destroyed
  // after them.
  platform::NotificationCenter otherCenter;
  std::unique_ptr<core::PhraseStore> store;
  std::unique_ptr<core::ClipboardHistory> history;
  std::vector<ConfirmQuestion> questions;
  bool consents = true;
  int panelToggles = 0;
  std::vector<std::string> copied;
  QWidget window;
  WeSheetCenter sheets;
  PhrasesClipPage* page = nullptr;
  // Declared last, so it goes first, while the window and the sheet center it was built on still
  // exist.
  std::unique_ptr<WeSheetLayer> layer;
};

TEST_F(PhrasesClipPageTest, DraggingAPhraseOverAnotherMovesItThereInTheStore) {
  // A new phrase goes first.
  for (const char* text : {"Charlie", "Bravo", "Alpha"}) ASSERT_TRUE(store->add(text, ""));
  ASSERT_EQ(storedTexts(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
  settings->set(Key::phraseRecentFirst, false);
  showPage();
  // A copy, since the model's list is reordered while the drag goes on.
  const auto alpha = model->phrases().at(0);
  ASSERT_EQ(alpha.text, "Alpha");
  EXPECT_EQ(rowTitled(*page, "Alpha")->icon() != nullptr, true) << "a drag handle while in stored order";

  page->beginDrag(alpha);
  // The phrase takes the target's place: Alpha goes from index 0 to index 2, and Bravo and Charlie
  // move up by one.
  dragInto("Charlie");
  EXPECT_EQ(storedTexts(), (std::vector<std::string>{"Bravo", "Charlie", "Alpha"}));
  EXPECT_EQ(model->phrases().at(2).text, "Alpha") << "the list follows live";
  // Back over its own row nothing moves.
  dragInto("Alpha");
  EXPECT_EQ(storedTexts(), (std::vector<std::string>{"Bravo", "Charlie", "Alpha"}));
  dragInto("Bravo");
  EXPECT_EQ(storedTexts(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
  // Entering rows does not end the drag, however many moves it made; only dropped() does.
  ASSERT_TRUE(page->draggingPhrase());
  page->dropped();
  EXPECT_FALSE(page->draggingPhrase());

  // Most recently used first: no handle, and entering a row moves nothing.
  model->setSetting(Key::phraseRecentFirst, true);
  settle();
  EXPECT_EQ(rowTitled(*page, "Alpha")->icon(), nullptr);
  // Drags the first phrase over the last, which would change the order if moving were still
  // allowed.
  page->beginDrag(model->phrases().front());
  dragInto(model->phrases().back().text);
  EXPECT_EQ(storedTexts(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
}

TEST_F(PhrasesClipPageTest, RowsShowCaptionsAndPinOrDeleteThroughTheStore) {
  ASSERT_TRUE(store->add("Two\nlines", "addr"));
  showPage();
  WeRow* row = rowTitled(*page, "Two lines");
  ASSERT_NE(row, nullptr) << "a line feed shows as a space";
  EXPECT_TRUE(row->hasCaption());
  buttonsTitled(*page, text("phrase.pin")).front()->click();
  settle();
  EXPECT_TRUE(store->all().front().pinned);
  EXPECT_EQ(buttonsTitled(*page, text("phrase.unpin")).size(), 1u);

  consents = false;
  buttonsTitled(*page, text("common.delete")).front()->click();
  // The question carries the phrase as stored, with its line feed, while the row title shows a
  // space there.
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].message, "Two\nlines");
  EXPECT_EQ(questions[0].intent, ConfirmationIntent::destructive);
  EXPECT_EQ(store->count(), 1u) << "declined";
  // The same button asks again, and only the consent makes the store lose the phrase.
  consents = true;
  buttonsTitled(*page, text("common.delete")).front()->click();
  settle();
  EXPECT_EQ(store->count(), 0u);
  // With the last phrase gone, a row saying that the list is empty takes its place.
  EXPECT_NE(rowTitled(*page, text("phrase.empty")), nullptr);
}

TEST_F(PhrasesClipPageTest, TheClipboardListShowsTheNewest60AndClearsAfterAsking) {
  // Recording must be on and the limit above 75 before the clips are added, or fewer would be
  // kept.
  history->setRecordingEnabled(true);
  history->setLimit(100);
  const double now = static_cast<double>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  const std::string longClip = std::string(130, 'L');
  // The times run from 100 seconds ago for this clip to 26 seconds ago for "clip 74", so the order
  // is definite and no clip lies in the future.
  ASSERT_TRUE(history->add(longClip, now - 100, core::CopyMarking::plain));
  for (int i = 1; i < 75; ++i)
    ASSERT_TRUE(history->add("clip " + std::to_string(i), now - 100 + i, core::CopyMarking::plain));
  settings->set(Key::clipboardEnabled, true);
  showPage();
  page->sub().set(Sub::clipboard);
  settle();
  // The page holds all 75 clips but makes rows for the newest 60 only, "clip 74" down to "clip
  // 15". Each row has one copy button, so counting those counts the rows.
  EXPECT_EQ(page->clipItems().size(), 75u);
  EXPECT_EQ(buttonsTitled(*page, text("common.copy")).size(), PhrasesClipPage::kListedClips);
  EXPECT_NE(rowTitled(*page, "clip 74"), nullptr) << "newest first";
  EXPECT_EQ(rowTitled(*page, "clip 1"), nullptr) << "past the first 60";

  buttonsTitled(*page, text("common.copy")).front()->click();
  EXPECT_EQ(copied, std::vector<std::string>{"clip 74"});
  buttonsTitled(*page, text("common.delete")).front()->click();
  settle();
  EXPECT_EQ(page->clipItems().size(), 74u);

  consents = false;
  buttonsTitled(*page, text("clip.clear")).front()->click();
  ASSERT_EQ(questions.size(), 1u);
  // The number is that of all stored clips, 75 less the one just deleted, and not the 60 listed.
  EXPECT_EQ(questions[0].message, "This permanently deletes 74 clipboard entries from this computer.");
  EXPECT_EQ(history->list().size(), 74u);
  consents = true;
  buttonsTitled(*page, text("clip.clear")).front()->click();
  settle();
  EXPECT_TRUE(history->list().empty());
  EXPECT_NE(rowTitled(*page, text("clip.empty")), nullptr);
  // The clear button stays on the page when there is nothing to clear, but cannot be pressed.
  EXPECT_FALSE(buttonsTitled(*page, text("clip.clear")).front()->isEnabled());
  model->setSetting(Key::clipboardEnabled, false);
  settle();
  EXPECT_NE(rowTitled(*page, text("clip.disabled")), nullptr);

  buttonsTitled(*page, text("clip.openPanel")).front()->click();
  EXPECT_EQ(panelToggles, 1);
}

TEST_F(PhrasesClipPageTest, ALongClipIsListedCutWithAnEllipsis) {
  history->setRecordingEnabled(true);
  // One character over the limit: the row shows 120 of them and the ellipsis. It is the only clip,
  // so it is certain to be among the rows.
  ASSERT_TRUE(history->add(std::string(121, 'x'), 1e10, core::CopyMarking::plain));
  showPage();
  page->sub().set(Sub::clipboard);
  settle();
  EXPECT_NE(rowTitled(*page, QString::fromStdString(std::string(120, 'x') + "\u2026")), nullptr);
}

TEST_F(PhrasesClipPageTest, ARequestFromThePhrasePanelOpensTheSheetOnThePhrases) {
  ASSERT_TRUE(store->add("Hello there", "hi"));
  showPage();
  // Starts on the other sub-page, so that the switch back to the phrases can be seen.
  page->sub().set(Sub::clipboard);
  model->beginEditPhrase(model->phrases().front());
  model->setPhraseSheetRequested(true);
  // The page takes the request at once and resets it, so that a later request counts as a new
  // change.
  EXPECT_FALSE(model->phraseSheetRequested());
  EXPECT_EQ(page->sub().value(), Sub::phrases);
  EXPECT_TRUE(page->addSheet().value());
  // An assertion, since the entry is dereferenced next.
  ASSERT_TRUE(sheets.entry());
  auto* sheet = dynamic_cast<PhraseAddSheet*>(sheets.entry()->content.data());
  ASSERT_NE(sheet, nullptr);
  WeButton* save = buttonsTitled(*sheet, text("common.save")).front();
  EXPECT_TRUE(save->isEnabled());
  // Spaces and line feeds alone count as no text, and the button follows the model without an
  // event turn.
  model->setNewPhraseText(" \n ");
  EXPECT_FALSE(save->isEnabled()) << "blank text";

  // A refused save keeps the sheet open with the message; closing clears it.
  model->setNewPhraseText("Hello again");
  // Set on the model directly; typed into the field, the space and the exclamation mark would have
  // been filtered out and the save not refused.
  model->setNewPhraseCode("bad code!");
  save->click();
  EXPECT_TRUE(page->addSheet().value());
  EXPECT_FALSE(model->phraseMessage().empty());
  // Closing through the sheet center must find its way back to the page, which resets its own flag
  // and clears the message, so the next sheet does not open with an old error.
  sheets.close();
  EXPECT_FALSE(page->addSheet().value());
  EXPECT_TRUE(model->phraseMessage().empty());
}

}  // namespace
}  // namespace tolv::app
