/*
 * Tests the settings model's phrase actions and the clipboard history switch against a phrase
 * store in a folder of the test's own. Files reach the model through openSource and saveTarget,
 * which answer its file panels, and consents answers its questions. Most tests compare three
 * things: the store's content, the list the model shows, and the message it reports. The model's
 * list is a copy filled when it re-reads the store, so changing the store directly does not change
 * what the model shows. phraseWrites counts the store's change notifications and so tells a real
 * write from a success that wrote nothing.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QProcess>

#include "Platform/Files/file_reading.h"
#include "Platform/tests/Files/test_files.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/Phrases/system_text_replacements.h"
#include "TolvType/Settings/settings_model.h"
#include "TolvType/tests/Settings/settings_model_fixture.h"

namespace tolv::app {
namespace {

namespace fs = std::filesystem;
using Key = core::SettingsKey;
using FileType = SettingsModel::FileType;

// The phrase actions over a phrase store of the test's own, with the file
// panels, the confirmation and the clipboard history replaced.
class PhraseActionsTest : public testing::SettingsModelTest {
 protected:
  void SetUp() override {
    // The folder carries the test's name and is emptied first, so no test finds the phrases or
    // files of another.
    folder = platform::Folders::home() / "phrases" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    platform::testing::freshFolder(folder);
    // operations() hands out store.get(), so the store has to exist before the base set-up below.
    store = std::make_unique<core::PhraseStore>(folder / "user_phrases.json", &phraseCenter);
    phraseObserver = phraseCenter.addObserver(std::string(core::PhraseStore::didChangeNotification), nullptr,
                                              [this](const platform::Notification&) { ++phraseWrites; });
    SettingsModelTest::SetUp();
    settings->setUiLanguage(core::UiLanguage::en);
    core::L10n::apply(core::UiLanguage::en);
  }
  void TearDown() override {
    SettingsModelTest::TearDown();
    phraseCenter.removeObserver(phraseObserver);
  }

  SettingsModel::Operations operations() override {
    auto operations = SettingsModelTest::operations();
    // A plain pointer: the fixture keeps ownership, and the store must live as long as the model
    // uses it.
    operations.phrases = store.get();
    operations.chooseOpenFile = [this](FileType type) {
      openedTypes.push_back(type);
      return openSource;
    };
    operations.chooseSaveFile = [this](std::string_view name, FileType type) {
      saveOffers.emplace_back(std::string(name), type);
      return saveTarget;
    };
    operations.confirm = [this](const ConfirmQuestion& question) {
      questions.push_back(question);
      return consents ? std::optional<std::string>("") : std::nullopt;
    };
    // Reads the stored value at the moment of the call. The recorded list therefore shows that the
    // switch was already written when the history was told to apply it.
    operations.applyClipboardSettings = [this] { applied.push_back(settings->get(Key::clipboardEnabled)); };
    return operations;
  }

  // Has a Python script build the database from JSON rows whose first two items are shortcut and
  // text. The previous file is removed first, so each call starts afresh. Failures are recorded
  // without stopping the test, and the path is returned in any case.
  fs::path makeDatabase(const std::string& rows) {
    const auto path = folder / "TextReplacements.db";
    fs::remove(path);
    QProcess python;
    python.start(QStringLiteral(TOLV_TEST_PYTHON),
                 {QStringLiteral(TOLV_TEST_MAKE_TEXT_REPLACEMENTS), QString::fromStdString(path.string()),
                  QStringLiteral("with"), QString::fromStdString(rows)});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return path;
  }
  fs::path writeFile(const std::string& name, const std::string& bytes) {
    // Binary mode keeps the bytes as given, including those that are no valid UTF-8. The temporary
    // stream closes the file before the path is returned.
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return folder / name;
  }
  // The model's list in its current order, each pair holding the text first and the shortcut
  // second.
  std::vector<std::pair<std::string, std::string>> shown() const {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& phrase : model->phrases()) pairs.emplace_back(phrase.text, phrase.shortcut);
    return pairs;
  }

  fs::path folder;
  platform::NotificationCenter phraseCenter;
  platform::NotificationCenter::ObserverId phraseObserver = 0;
  int phraseWrites = 0;
  std::unique_ptr<core::PhraseStore> store;
  std::vector<FileType> openedTypes;
  std::optional<fs::path> openSource;
  std::vector<std::pair<std::string, FileType>> saveOffers;
  std::optional<fs::path> saveTarget;
  std::vector<ConfirmQuestion> questions;
  bool consents = false;
  std::vector<bool> applied;
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Seeds three phrases, imports rows and compares the whole message. In "every kind", ab/Alpha is
// already there, new and ok are imported, and "x y" is refused for its space: 4 found, 2 imported,
// 1 present, 1 skipped. The imported count is shown even at zero, while the other two parts are
// left out when there is nothing to count.
TEST_F(PhraseActionsTest, TheTextReplacementImportReportsItsCountsInOrder) {
  struct Case {
    const char* name;
    const char* rows;
    const char* message;
  };
  const Case cases[] = {
      {"only duplicates", R"([["ab", "Alpha", 0], ["cd", "Gamma", 0], ["ef", "Eta", 0]])",
       "System has 3 replacements,Imported 0 phrases,3 already present"},
      {"every kind", R"([["ab", "Alpha", 0], ["new", "Fresh", 0], ["x y", "Spaced", 0], ["ok", "Fine", 0]])",
       "System has 4 replacements,Imported 2 phrases,1 already present,skipped 1 with unsupported shortcuts"},
      {"nothing valid", R"([["中", "Wide", 0]])",
       "System has 1 replacements,Imported 0 phrases,skipped 1 with unsupported shortcuts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs exactly the three seeded phrases, or its count of duplicates would include
    // rows imported by the case before.
    ASSERT_TRUE(store->clear());
    // Here the pairs hold the shortcut first, the other way round from shown().
    for (const auto& [shortcut, text] : Pairs{{"ab", "Alpha"}, {"cd", "Gamma"}, {"ef", "Eta"}}) {
      ASSERT_TRUE(store->upsert("c:" + shortcut, text, shortcut, 0, false));
    }
    openSource = makeDatabase(c.rows);
    model->importSystemPhrases();
    EXPECT_EQ(openedTypes.back(), FileType::textReplacements);
    EXPECT_EQ(model->phraseMessage(), c.message);
    // After "every kind" both sides hold 3 + 2 = 5 phrases; after the other two cases, 3.
    EXPECT_EQ(model->phrases().size(), store->count()) << "re-read";
  }
}

TEST_F(PhraseActionsTest, AFailedTextReplacementImportShowsItsReasonAndChangesNothing) {
  // Added behind the model's back and never read by it, so a list that is still empty further down
  // proves that a failed import does not re-read.
  ASSERT_TRUE(store->add("Kept", "k"));
  struct Case {
    const char* name;
    std::optional<fs::path> source;
    core::SystemTextReplacements::ImportError::Kind kind;
  };
  const Case cases[] = {
      {"none chosen", std::nullopt, core::SystemTextReplacements::ImportError::Kind::notFound},
      {"missing file", folder / "absent.db", core::SystemTextReplacements::ImportError::Kind::notFound},
      {"no database", writeFile("garbage.db", "not a database at all, not even close to one"),
       core::SystemTextReplacements::ImportError::Kind::cannotOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openSource = c.source;
    // The same import is run directly first, and its error text is what the model has to show.
    // Neither run may change the store.
    const auto expected = core::SystemTextReplacements::importInto(
        *store, c.source ? std::optional<std::string_view>(c.source->native()) : std::nullopt);
    ASSERT_FALSE(expected.ok());
    model->importSystemPhrases();
    EXPECT_EQ(model->phraseMessage(), expected.error().description());
    EXPECT_TRUE(model->phrases().empty()) << "not re-read";
    EXPECT_EQ(store->count(), 1u);
  }
}

TEST_F(PhraseActionsTest, ATsvRoundTripReportsWhatWasExportedAndImported) {
  // These texts clash with the file format: a leading # looks like the heading line, and a tab or
  // newline would split the phrase into columns or lines. They come back intact only if the export
  // escapes them and the import undoes it.
  ASSERT_TRUE(store->add("#hashtag", "tag"));
  ASSERT_TRUE(store->add("two\tcolumns\nand lines", ""));
  ASSERT_TRUE(store->add("Best regards", "br"));
  saveTarget = folder / "exported.tsv";
  model->exportPhrasesTSV();
  EXPECT_EQ(
      saveOffers,
      (std::vector<std::pair<std::string, FileType>>{{"TolvType-phrases.tsv", FileType::tabSeparated}}));
  EXPECT_EQ(model->phraseMessage(), "Exported 3 phrases");

  // Shown in stored order, which the import keeps.
  model->setSetting(Key::phraseRecentFirst, false);
  // Taken after the switch above, which makes the model re-read the store in its stored order.
  const auto before = shown();
  // Without this, the phrases would already be present and the import would have nothing to add.
  ASSERT_TRUE(store->clear());
  openSource = saveTarget;
  model->importPhrasesTSV();
  EXPECT_EQ(openedTypes, std::vector<FileType>{FileType::tabSeparated});
  EXPECT_EQ(model->phraseMessage(), "Imported 3 phrases");
  EXPECT_EQ(shown(), before);

  ASSERT_TRUE(store->clear());
  // The "# v2" line is passed over without being counted. "Hello" is imported, the second line has
  // no text, and the third has capitals, a space and "!" in its shortcut: 1 imported, 2 malformed.
  openSource = writeFile("mixed.tsv", "# v2\nHello\thi\t0\n\tno text\nTyped\tBAD SHORTCUT!\t0\n");
  model->importPhrasesTSV();
  EXPECT_EQ(model->phraseMessage(), "Imported 1 phrases, skipped 2 malformed lines");
  EXPECT_EQ(shown(), (Pairs{{"Hello", "hi"}}));
}

TEST_F(PhraseActionsTest, UnreadableChoicesAndFailedExportsLeaveEverything) {
  ASSERT_TRUE(store->add("Kept", "k"));
  model->setPhraseMessage("earlier");
  const auto writes = phraseWrites;
  // A cancelled panel, a missing file and a file in Latin-1, whose lone 0xe9 byte is not valid
  // UTF-8. None of them may touch the message or the store.
  for (const auto& source : std::vector<std::optional<fs::path>>{
           std::nullopt, folder / "absent.tsv", writeFile("latin1.tsv", "caf\xe9\tc\t0\n")}) {
    openSource = source;
    model->importPhrasesTSV();
  }
  model->exportPhrasesTSV();  // cancelled
  // The parent folder does not exist, so the export fails. Unlike a failed text replacement
  // import, it does so silently and leaves the earlier message standing.
  saveTarget = folder / "missing" / "out.tsv";
  model->exportPhrasesTSV();
  EXPECT_FALSE(fs::exists(*saveTarget));
  EXPECT_EQ(model->phraseMessage(), "earlier");
  EXPECT_EQ(phraseWrites, writes);
  EXPECT_EQ(store->count(), 1u);
}

TEST_F(PhraseActionsTest, TheSheetAddsAndEditsAndKeepsItsFieldsWhenRefused) {
  model->setPhraseMessage("old");
  // Opening the sheet to add a phrase fills in the text, clears the shortcut and the old message,
  // and leaves no phrase marked as edited.
  model->beginAddPhrase("Thank you");
  EXPECT_EQ(model->editingPhraseId(), std::nullopt);
  EXPECT_EQ(model->newPhraseText(), "Thank you");
  EXPECT_EQ(model->newPhraseCode(), "");
  EXPECT_EQ(model->phraseMessage(), "");
  ASSERT_TRUE(model->savePhrase()) << "an empty shortcut is allowed";
  ASSERT_EQ(model->phrases().size(), 1u);
  // A copy, not a reference: later saves re-read the model's list, and this phrase is needed until
  // the end.
  const auto added = model->phrases()[0];
  EXPECT_EQ(added.text, "Thank you");

  const std::string refused =
      "Shortcut: lowercase letters and digits only (up to 16), content must not be empty (up to 500 "
      "characters)";
  struct Case {
    const char* name;
    const char* text;
    const char* code;
  };
  // One refusal for each rule: text that is blank once trimmed, a character that is not allowed,
  // and a shortcut of 17 letters where 16 is the limit.
  const Case refusals[] = {
      {"blank text", " \n\t ", "ok"},
      {"shortcut with a space", "Text", "a b"},
      {"shortcut too long", "Text", "abcdefghijklmnopq"},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    model->beginAddPhrase(c.text);
    model->setNewPhraseCode(c.code);
    EXPECT_FALSE(model->savePhrase());
    EXPECT_EQ(model->phraseMessage(), refused);
    // The fields stay as typed, so the user can correct them instead of starting over.
    EXPECT_EQ(model->newPhraseText(), c.text);
    EXPECT_EQ(model->newPhraseCode(), c.code);
  }

  // Saved unchanged: a success that writes nothing.
  model->beginEditPhrase(added);
  EXPECT_EQ(model->editingPhraseId(), added.id);
  // The baseline for the next save, which must succeed without raising it.
  const auto writes = phraseWrites;
  EXPECT_TRUE(model->savePhrase());
  EXPECT_EQ(phraseWrites, writes);
  // A successful save ends the edit and empties the fields.
  EXPECT_EQ(model->editingPhraseId(), std::nullopt);
  EXPECT_EQ(model->newPhraseText(), "");

  model->beginEditPhrase(added);
  model->setNewPhraseText("Thanks a lot");
  // Trimmed and lowercased on saving, so " TY " is stored as "ty" and is not refused for its
  // spaces or capitals.
  model->setNewPhraseCode(" TY ");
  EXPECT_TRUE(model->savePhrase());
  EXPECT_EQ(shown(), (Pairs{{"Thanks a lot", "ty"}}));

  // Deleted meanwhile, as sync may do.
  model->beginEditPhrase(added);
  // The text and shortcut are valid here; the save fails because the id is gone. It gives the same
  // message as invalid input and keeps the edit open.
  ASSERT_TRUE(store->remove(added.id));
  EXPECT_FALSE(model->savePhrase());
  EXPECT_EQ(model->phraseMessage(), refused);
  EXPECT_EQ(model->editingPhraseId(), added.id);
}

TEST_F(PhraseActionsTest, PhrasesMoveOnlyInStoredOrderAndByKnownIds) {
  for (const auto* text : {"c", "b", "a"}) ASSERT_TRUE(store->add(text, ""));  // each goes first
  const auto stored = store->all();
  ASSERT_EQ(stored.size(), 3u);
  auto unknown = stored[0];
  unknown.id = "p_unknown";
  // Carries the id of the third phrase with another text, to show that a move looks phrases up by
  // id alone.
  auto sameIdOtherText = stored[2];
  sameIdOtherText.text = "changed elsewhere";

  struct Case {
    const char* name;
    bool recentFirst;
    core::UserPhrase from;
    core::UserPhrase to;
    std::vector<std::string> order;
  };
  // The cases share one store, so each starts from the order the last one left. The first four
  // must change nothing. Moving "a" to the place of "c" gives b, c, a, and moving it to the place
  // of "b", now first, restores a, b, c.
  const Case cases[] = {
      {"recent first", true, stored[0], stored[2], {"a", "b", "c"}},
      {"unknown from", false, unknown, stored[2], {"a", "b", "c"}},
      {"unknown to", false, stored[0], unknown, {"a", "b", "c"}},
      {"one phrase twice", false, stored[1], stored[1], {"a", "b", "c"}},
      {"found by id only", false, stored[0], sameIdOtherText, {"b", "c", "a"}},
      {"and back", false, stored[0], stored[1], {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written to the store and not through the model, without a reload, so movePhrase() has to go
    // by the stored value.
    settings->set(Key::phraseRecentFirst, c.recentFirst);
    model->movePhrase(c.from, c.to);
    std::vector<std::string> order;
    for (const auto& phrase : store->all()) order.push_back(phrase.text);
    EXPECT_EQ(order, c.order);
  }
  EXPECT_EQ(model->phrases().size(), 3u);
}

TEST_F(PhraseActionsTest, TheRecentFirstSwitchRereadsInItsOrderOutsideAReload) {
  ASSERT_TRUE(store->add("older", ""));
  ASSERT_TRUE(store->add("newer", ""));
  // Adding puts "newer" in front; this swap moves it behind "older", so that stored order and
  // recent order differ.
  ASSERT_TRUE(store->move(0, 1));  // stored: older, newer; newer used last
  // Reads the model's list anew at each call, since every switch below replaces it.
  const auto texts = [&] {
    std::vector<std::string> order;
    for (const auto& phrase : model->phrases()) order.push_back(phrase.text);
    return order;
  };
  model->setSetting(Key::phraseRecentFirst, false);
  EXPECT_EQ(texts(), (std::vector<std::string>{"older", "newer"}));
  model->setSetting(Key::phraseRecentFirst, true);
  EXPECT_EQ(texts(), (std::vector<std::string>{"newer", "older"}));
  EXPECT_TRUE(settings->get(Key::phraseRecentFirst));
}

TEST_F(PhraseActionsTest, ClipboardHistoryAsksOnceAndStaysOffWhenDeclined) {
  model->setClipboardLimit(50);
  // Setting the limit may have been recorded too, so both lists start empty for the switch itself.
  applied.clear();
  posted.clear();

  // A refusal still goes through as a write of false: one notification and one application of the
  // settings, both with the switch off.
  model->setSetting(Key::clipboardEnabled, true);  // declined
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].title, "Turn On Clipboard History");
  EXPECT_EQ(questions[0].message, "Keeps your last 20 copied texts on this computer; clear them any time.");
  EXPECT_EQ(questions[0].confirm, "Turn On");
  EXPECT_EQ(questions[0].cancel, "Cancel");
  EXPECT_EQ(questions[0].intent, ConfirmationIntent::consent);
  EXPECT_FALSE(model->setting(Key::clipboardEnabled));
  EXPECT_FALSE(settings->get(Key::clipboardEnabled));
  EXPECT_FALSE(settings->get(Key::clipboardPromptShown));
  EXPECT_EQ(applied, std::vector<bool>{false});
  EXPECT_EQ(posted, std::vector<std::string>{"panel.clipboardEnabled"});

  consents = true;
  // The refusal left clipboardPromptShown false, so the question comes again; the acceptance sets
  // it.
  model->setSetting(Key::clipboardEnabled, true);  // asked again, accepted
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_TRUE(settings->get(Key::clipboardEnabled));
  EXPECT_TRUE(settings->get(Key::clipboardPromptShown));
  EXPECT_EQ(applied, (std::vector<bool>{false, true}));

  model->setSetting(Key::clipboardEnabled, false);
  model->setSetting(Key::clipboardEnabled, true);
  EXPECT_EQ(questions.size(), 2u) << "granted once, never asked again";
  EXPECT_EQ(applied, (std::vector<bool>{false, true, false, true}));
}

TEST_F(PhraseActionsTest, ReloadingAsksNothingAndWritesNothing) {
  settings->set(Key::clipboardEnabled, true);
  settings->set(Key::phraseRecentFirst, false);
  // Taken after the direct writes, which mark their keys as touched themselves. The reload must
  // add nothing to this set.
  const auto touched = settings->touchedKeys();
  posted.clear();
  applied.clear();
  model->reload();
  EXPECT_TRUE(model->setting(Key::clipboardEnabled));
  EXPECT_FALSE(model->setting(Key::phraseRecentFirst));
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(applied.empty());
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(settings->touchedKeys(), touched);
}

}  // namespace
}  // namespace tolv::app
