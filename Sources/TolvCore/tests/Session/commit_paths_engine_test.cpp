// Commits on the real engines into a scripted host: the language folders the
// build makes, and small folders written here with imetool for the Arabic-script
// languages it does not build and for a written traditional-Mongolian suffix.
// Every commit puts exactly its gap, text and suffix where the marked keys
// were, and the host reports the caret right after it.
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "TolvCore/Base/utf16.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/Engine/mvf_encoder.h"
#include "TolvCore/tests/LanguagePacks/pack_fixture.h"
#include "TolvCore/tests/Packs/tar_fixture.h"
#include "TolvCore/tests/Session/session_fakes.h"
#include "TolvCore/tests/Session/session_keyboard.h"

namespace tolv::core {
namespace {

using testing::engineWordsOnly;
using testing::SessionHarness;
using testing::SessionKeyboard;

enum class Folder { built, written };

struct CommitCase {
  const char* name;
  Language language;
  Folder folder;
  void (*adjust)(SessionSettings&);  // none: the built-in settings
  std::string before;                // host text, caret at its end
  std::string typed;                 // typed key by key on the language's layout
  std::string keys;                  // pressed after it, by name
  std::string written;               // what the host holds after `before` then
  // Direct mode: the typed word is the host's own text, which the list follows.
  bool direct = false;
  // The caret stands inside what was written, before this many units of its end
  // (the closing half of a pair).
  int caretBeforeEnd = 0;
};

class CommitPathsOnEngines : public ::testing::Test {
 protected:
  // Lexicons of a few words, with the Latin keys that type the traditional-Mongolian ones.
  static void SetUpTestSuite() {
    scratch_ = std::make_unique<QTemporaryDir>();
    write("ug", "سالام\t9\nسائەت\t5\nئالما\t4\n");
    write("kk_arab", "سالەم\t9\nسالقىن\t2\n");
    write("mvf", "ᠰᠠᠢᠨ\t5\n\u202Fᠶᠢ\t7\n");
    testing::writeFile(writtenFolder("mvf") / "mvf_translit.tsv", "ᠰᠠᠢᠨ\tsain\n\u202Fᠶᠢ\tyi\n");
  }
  static void TearDownTestSuite() { scratch_.reset(); }

  static std::filesystem::path writtenFolder(const std::string& code) {
    return std::filesystem::path(scratch_->path().toStdString()) / code;
  }
  static void write(const std::string& code, const std::string& words) {
    const auto folder = writtenFolder(code);
    std::filesystem::create_directories(folder);
    testing::writeFile(folder / "words.tsv", words);
    testing::runTool(TOLV_TEST_IMETOOL,
                     {"imlx-make", "--lang", QString::fromStdString(code),
                      testing::argument(folder / "words.tsv"), testing::argument(folder / (code + ".imlx"))});
  }

  std::shared_ptr<EngineHandle> engine(Language language, Folder folder) {
    auto& opened = engines_[{language, folder}];
    if (!opened) {
      const std::string code(languageCode(language));
      const auto directory =
          folder == Folder::built ? std::filesystem::path(TOLV_TEST_LANGDATA) / code : writtenFolder(code);
      opened = EngineHandle::open(language, directory, false, false, false);
    }
    return opened;
  }
  void TearDown() override {
    for (auto& [key, opened] : engines_)
      if (opened) opened->close();
  }

  void press(SessionHarness& h, Language language, const std::vector<SessionKeyboard::Press>& keys) {
    for (const auto& key : keys) {
      const auto stroke = keyboard_.stroke(language, key.raw);
      ASSERT_TRUE(stroke) << key.name;
      EXPECT_TRUE(h.session->handle(*stroke)) << key.name << " went to the application";
    }
  }

  // Types the case and checks what the host holds; the writes the keys
  // pressed after the typed text made.
  int commit(const CommitCase& c) {
    SCOPED_TRACE(c.name);
    int writes = -1;
    commit(c, writes);
    return writes;
  }
  void commit(const CommitCase& c, int& writes) {
    const auto opened = engine(c.language, c.folder);
    ASSERT_TRUE(opened) << EngineHandle::lastError().value_or("");
    SessionHarness h;
    h.client->setText(c.before);
    SessionSettings settings = engineWordsOnly(c.language);
    // The cases share their engines: what one commits must not reorder the next one's list.
    settings.learningEnabled = false;
    settings.commitMode = c.direct ? CommitMode::direct : CommitMode::intercept;
    if (c.adjust) c.adjust(settings);
    h.start(c.language, opened, settings, h.client->textBeforeCursor(InputSession::kContextReadLength));

    if (c.direct) {
      h.client->typeAtCaret(c.typed);
      h.peer.setDirectWord(c.typed);
      h.session->refreshCandidates();
    } else {
      const auto typed = keyboard_.typing(c.language, c.typed);
      ASSERT_TRUE(typed) << "no keys type " << c.typed;
      press(h, c.language, *typed);
    }
    std::vector<SessionKeyboard::Press> keys;
    std::istringstream names(c.keys);
    for (std::string name; names >> name;) keys.push_back(SessionKeyboard::named(name).value());
    const int before = h.client->insertions;
    press(h, c.language, keys);
    writes = h.client->insertions - before;

    const auto at = static_cast<std::int64_t>(utf16Length(c.before));
    const auto length = static_cast<std::int64_t>(utf16Length(c.written));
    EXPECT_EQ(h.client->text(), c.before + c.written);
    EXPECT_EQ(h.client->textUTF16({at, length}), c.written);
    EXPECT_EQ(h.client->selectionUTF16(), (HostTextRange{at + length - c.caretBeforeEnd, 0}));
    EXPECT_EQ(h.client->lengthUTF16(), at + length);
    EXPECT_FALSE(holdsMarkedText(h.client->markedUTF16()));
    EXPECT_FALSE(h.session->hasComposing());
  }

  static inline std::unique_ptr<QTemporaryDir> scratch_;
  std::map<std::pair<Language, Folder>, std::shared_ptr<EngineHandle>> engines_;
  SessionKeyboard keyboard_;
};

TEST_F(CommitPathsOnEngines, WriteTheGapTheTextAndTheSuffixOfEveryLanguage) {
  using enum Folder;
  const CommitCase cases[] = {
      {"latin: a candidate ends with a space", Language::latin, built, nullptr, "", "hello", "1", "hello "},
      {"latin: after Cyrillic a space comes first", Language::latin, built, nullptr, "сайн", "hello", "1",
       " hello "},
      {"latin: unless mixed scripts are left alone", Language::latin, built,
       [](SessionSettings& s) { s.autoSpaceMixed = false; }, "сайн", "hello", "1", "hello "},
      {"latin: after a space nothing comes first", Language::latin, built, nullptr, "сайн ", "hello", "1",
       "hello "},
      {"latin: Return writes the typed keys alone", Language::latin, built, nullptr, "сайн", "hel", "Return",
       " hel"},
      {"latin: Space writes the typed keys and a space", Language::latin, built, nullptr, "", "hel", "space",
       "hel "},
      {"latin, direct: the grabbed candidate replaces the typed word", Language::latin, built, nullptr,
       "сайн ", "hel", "Tab Tab Tab", "help ", true},
      {"mn_cyrl, direct: and takes the place of the word without a gap", Language::mnCyrl, built, nullptr,
       "hello", "сай", "Down Down Return", "сайн ", true},
      {"mn_cyrl: a digit takes that candidate of the page", Language::mnCyrl, built, nullptr, "", "сай", "2",
       "сайжруулах "},
      {"mn_cyrl: after digits a space comes first", Language::mnCyrl, built, nullptr, "2024", "сайн", "1",
       " сайн "},
      {"mn_cyrl: a capital typed first capitalises the word", Language::mnCyrl, built, nullptr, "", "Сайн",
       "1", "Сайн "},
      {"mn_cyrl: Space writes the typed keys", Language::mnCyrl, built, nullptr, "", "сай", "space", "сай "},
      {"mn_cyrl: Space takes the grabbed candidate", Language::mnCyrl, built, nullptr, "", "сай",
       "Tab Tab space", "сайжруулах "},
      {"bo: a candidate ends with a tsheg", Language::bo, built, nullptr, "", "ཀ", "1", "ཀ་"},
      {"bo: unless the tsheg is switched off", Language::bo, built,
       [](SessionSettings& s) { s.boAutoTsheg = false; }, "", "ཀ", "1", "ཀ"},
      {"bo: Return writes the typed letters without one", Language::bo, built, nullptr, "", "ཀ", "Return",
       "ཀ"},
      {"bo: after Latin a space comes first", Language::bo, built, nullptr, "abc", "ཀ", "1", " ཀ་"},
      {"mvf: a letter has no suffix", Language::mvf, built, nullptr, "", "a", "1", "ᠠ"},
      {"mvf: in the Menksoft encoding", Language::mvf, built,
       [](SessionSettings& s) { s.mvfEncoding = MongolianEncoding::menksoft; }, "", "a", "1",
       MvfEncoder::encode("ᠠ", MongolianEncoding::menksoft)},
      {"mvf: Return writes the keys as letters", Language::mvf, written, nullptr, "", "sain", "Return",
       "ᠰᠠᠢᠨ"},
      {"mvf: after Latin a space comes first", Language::mvf, written, nullptr, "abc", "sain", "1", " ᠰᠠᠢᠨ"},
      {"mvf: a suffix joins its word", Language::mvf, written, nullptr, "ᠰᠠᠢᠨ", "yi", "1", "\u202Fᠶᠢ"},
      {"mvf: a suffix after the joiner does not double it", Language::mvf, written, nullptr, "ᠰᠠᠢᠨ\u202F",
       "yi", "1", "ᠶᠢ"},
      {"ug: after Latin a space comes first, and one after", Language::ug, written, nullptr, "abc", "سا", "1",
       " سالام "},
      {"ug: a vowel typed first is written with its hamza", Language::ug, written, nullptr, "", "ا", "Return",
       "ئا"},
      {"kk_arab: a candidate ends with a space", Language::kkArab, written, nullptr, "", "سا", "1", "سالەم "},
      {"kk_arab: after digits a space comes first", Language::kkArab, written, nullptr, "12", "سا", "1",
       " سالەم "},
      {"zh: Return writes the typed letters, spaced from Chinese", Language::zh, built,
       [](SessionSettings& s) { s.zhSpaceLatin = true; }, "中", "abc", "Return", " abc"},
      {"zh: or joined to it", Language::zh, built, [](SessionSettings& s) { s.zhSpaceLatin = false; }, "中",
       "abc", "Return", "abc"},
  };
  for (const auto& c : cases) commit(c);
}

// A key that ends a composition writes the composition and what it types
// after it (a space, a mark, a pair's closing half) as one write: a text
// field on a Wayland desktop applies only the last of the commits that reach
// it together.
TEST_F(CommitPathsOnEngines, EachKeyReachesTheHostAsOneWrite) {
  using enum Folder;
  const CommitCase cases[] = {
      {"mn_cyrl: Space after the typed keys", Language::mnCyrl, built, nullptr, "", "сайн", "space", "сайн "},
      {"mn_cyrl: a comma after them", Language::mnCyrl, built, nullptr, "", "сайн", "Shift+8", "сайн,"},
      {"mn_cyrl: a candidate and its space", Language::mnCyrl, built, nullptr, "", "сай", "1", "сайн "},
      {"kk_arab: Space", Language::kkArab, written, nullptr, "", "سالەم", "space", "سالەم "},
      {"ug: Space", Language::ug, written, nullptr, "", "سالام", "space", "سالام "},
      {"ug: a question mark", Language::ug, written, nullptr, "", "سالام", "Shift+/", "سالام؟"},
      {"bo: Space", Language::bo, built, nullptr, "", "བཀ་ཤིས", "space", "བཀ་ཤིས "},
      {"bo: a shad takes the place of the tsheg it follows", Language::bo, built, nullptr, "", "བཀ་ཤིས་", "'",
       "བཀ་ཤིས།"},
      {"latin: Space", Language::latin, built, nullptr, "", "hello", "space", "hello "},
      {"latin: a pair opened after the typed keys", Language::latin, built, nullptr, "", "hello", "Shift+9",
       "hello()", false, 1},
      {"zh: a comma after the composition", Language::zh, built, nullptr, "", "nihao", ",", "你好，"},
      {"zh: a question mark", Language::zh, built, nullptr, "", "nihao", "Shift+/", "你好？"},
      {"zh: a pair opened after the composition", Language::zh, built, nullptr, "", "nihao", "Shift+9",
       "你好（）", false, 1},
      {"zh: a pair opened with nothing composed", Language::zh, built, nullptr, "你好", "", "Shift+9", "（）",
       false, 1},
      {"mvf: Space takes the first candidate", Language::mvf, written, nullptr, "", "sain", "space", "ᠰᠠᠢᠨ"},
  };
  for (const auto& c : cases) EXPECT_EQ(commit(c), 1) << c.name;
}

}  // namespace
}  // namespace tolv::core
