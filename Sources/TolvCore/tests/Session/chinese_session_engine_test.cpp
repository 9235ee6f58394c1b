// Chinese typing through the input session on the engine of the Chinese
// folder the build makes: pages, choices of leading words, commits, and what
// each composition records in its choice trace.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ime_core.h>
#include <QTemporaryDir>

#include "TolvCore/Engine/chinese_input_assets.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/Session/unicode_scalars.h"
#include "TolvCore/tests/Engine/trace_call_log.h"
#include "TolvCore/tests/Session/session_fakes.h"
#include "TolvCore/tests/Session/session_replay.h"

namespace tolv::core::testing {
namespace {

const std::filesystem::path kZhFolder = std::filesystem::path(TOLV_TEST_LANGDATA) / "zh";

// The rest of the line of a replay's description that starts with `label`
// (any line but the first), or none without one.
std::optional<std::string> lineOf(const std::string& description, const std::string& label) {
  const auto at = description.find("\n" + label);
  if (at == std::string::npos) return std::nullopt;
  const auto from = at + 1 + label.size();
  return description.substr(from, description.find('\n', from) - from);
}

std::vector<std::string> splitOn(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  for (std::size_t from = 0; !text.empty() && from <= text.size();) {
    const auto at = std::min(text.find(separator, from), text.size());
    parts.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  return parts;
}

std::vector<std::string> pageOf(const std::string& description) {
  return splitOn(lineOf(description, "page: ").value_or(""), " | ");
}

// Whether every character of `word` is a Chinese character.
bool isHanWord(const std::string& word) {
  const auto scalars = toScalars(word);
  return !scalars.empty() &&
         std::all_of(scalars.begin(), scalars.end(), [](char32_t c) { return c >= 0x4E00 && c <= 0x9FFF; });
}

bool hasLatinOrDigit(const std::string& text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Whether the engine took trace calls of the `expected` kinds in this order,
// with any others between.
bool tracedInOrder(const std::vector<std::string>& expected) {
  const auto calls = TraceCallLog::entries();
  auto next = calls.begin();
  for (const auto& kind : expected) {
    next = std::find_if(next, calls.end(), [&](const std::string& call) {
      return call == kind || call.starts_with(kind + " ");
    });
    if (next == calls.end()) return false;
    ++next;
  }
  return true;
}

class ChineseSessionOnBuiltFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kZhFolder / "zh.imlx")) GTEST_SKIP() << "the zh folder was not built";
    TraceCallLog::clear();
  }

  // Plays the line, then lets the query executor answer every query it was
  // given, as a user typing slower than the engine sees.
  std::string play(const std::string& line) {
    last = replay.step(line);
    for (int turns = 0; turns < 50 && !replay.step("run").starts_with("no query is waiting"); ++turns) {
      last = replay.step("pump");
    }
    return last;
  }

  // Clicks a word shorter than the best reading of the keys, which covers
  // only the first keys, paging forward until one is shown; the word, or
  // empty when none was found.
  std::string chooseLeadingWord() {
    const auto firstPage = pageOf(last);
    if (firstPage.empty() || !isHanWord(firstPage.front())) return {};
    const std::size_t wholeLength = toScalars(firstPage.front()).size();
    for (int pages = 0; pages < 6; ++pages) {
      const auto page = pageOf(last);
      for (std::size_t i = 0; i < page.size(); ++i) {
        if (isHanWord(page[i]) && toScalars(page[i]).size() < wholeLength) {
          play("click " + std::to_string(i + 1));
          return page[i];
        }
      }
      play("press PageDown");
    }
    return {};
  }

  SessionReplay replay;
  std::string last;
};

TEST_F(ChineseSessionOnBuiltFolder, TypingChoosingALeadingWordAndCommittingFillsTheHostAndTheTrace) {
  struct Case {
    const char* name;
    std::string start;
    std::string first;  // the line that composes the keys before a leading word is chosen
    std::string more;   // the line typed after it, if any
    std::vector<std::string> traced;
  };
  const Case cases[] = {
      {"nihaoshijie",
       "start zh",
       "type nihao",
       "type shijie",
       {"new", "publish", "select", "edit", "publish", "prospective", "accept"}},
      {"zhongguoren",
       "start zh",
       "type zhongguo",
       "type ren",
       {"new", "publish", "select", "edit", "publish", "prospective", "accept"}},
      // Keypad digits would pick candidates: the keys are composed as a whole.
      {"keypad nihaoshijie",
       "start zh t9",
       "key 64426744543",
       "",
       {"new", "publish", "select", "publish", "prospective", "accept"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraceCallLog::clear();
    ASSERT_EQ(play("open zh " + kZhFolder.string()).find("cannot"), std::string::npos) << last;
    play(c.start);

    play(c.first);
    const auto firstPage = pageOf(last);
    ASSERT_FALSE(firstPage.empty()) << last;
    EXPECT_NE(lineOf(last, "marked: ").value_or(""), "") << last;

    // Pages forward and back over the same list.
    play("press PageDown");
    const auto secondPage = pageOf(last);
    EXPECT_FALSE(secondPage.empty()) << last;
    EXPECT_NE(secondPage, firstPage) << last;
    play("press PageUp");
    EXPECT_EQ(pageOf(last), firstPage) << last;

    const std::string chosen = chooseLeadingWord();
    ASSERT_FALSE(chosen.empty()) << "no leading word offered: " << last;
    const std::string marked = lineOf(last, "marked: ").value_or("");
    EXPECT_TRUE(marked.starts_with(chosen)) << last;
    EXPECT_TRUE(hasLatinOrDigit(marked)) << "the rest of the keys stays composing: " << last;
    EXPECT_FALSE(pageOf(last).empty()) << last;

    if (!c.more.empty()) play(c.more);
    for (int presses = 0; presses < 8 && !lineOf(last, "marked: ").value_or("").empty(); ++presses) {
      play("press space");
    }
    EXPECT_EQ(lineOf(last, "marked: "), "") << last;
    std::string host = last.substr(std::string("host: ").size(), last.find('\n') - 6);
    std::erase(host, '|');
    EXPECT_TRUE(host.starts_with(chosen)) << last;
    EXPECT_TRUE(isHanWord(host)) << last;
    EXPECT_GT(toScalars(host).size(), toScalars(chosen).size()) << last;

    EXPECT_TRUE(tracedInOrder(c.traced)) << ::testing::PrintToString(TraceCallLog::entries());
    play("host");  // an empty host for the next case
  }
}

TEST_F(ChineseSessionOnBuiltFolder, AskingForMoreGrowsTheListOfTheSameKeys) {
  play("open zh " + kZhFolder.string());
  play("start zh");
  play("panel none");
  play("type shi");
  const auto firstPage = pageOf(last);
  EXPECT_EQ(firstPage.size(), 9u) << last;
  EXPECT_NE(last.find("list: 9 candidates  page 1 of 1 "), std::string::npos) << last;
  play("more 18");
  EXPECT_NE(last.find("list: 18 candidates  page 1 of 2 "), std::string::npos) << last;
  EXPECT_EQ(pageOf(last), firstPage) << "the page shown stays: " << last;
  EXPECT_EQ(lineOf(last, "marked: "), "shi") << last;
}

TEST_F(ChineseSessionOnBuiltFolder, UndoingAChoiceGivesItsKeysBackToTheTrace) {
  play("open zh " + kZhFolder.string());
  play("start zh");
  play("type nihao");
  ASSERT_FALSE(chooseLeadingWord().empty()) << last;
  EXPECT_NE(lineOf(last, "marked: "), "ni'hao") << last;
  play("press BackSpace");
  EXPECT_EQ(lineOf(last, "marked: "), "ni'hao") << last;
  EXPECT_TRUE(tracedInOrder({"select", "undo"})) << ::testing::PrintToString(TraceCallLog::entries());
}

// The session driven directly, for what the replay does not show: query ids,
// page sizes and the model a page was read from.
class ChineseQueryOnBuiltFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kZhFolder / "zh.imlx")) GTEST_SKIP() << "the zh folder was not built";
    engine = EngineHandle::open(Language::zh, kZhFolder, false, false, false);
    ASSERT_TRUE(engine) << EngineHandle::lastError().value_or("");
    ASSERT_TRUE(userFolder.isValid());
    // A user model, so that learning republishes the model.
    const auto attached = engine->attachUserModel(
        std::filesystem::path(userFolder.path().toStdString()) / "zh.json", std::nullopt);
    ASSERT_TRUE(attached);
    h.client->setText("");
    h.start(Language::zh, engine, engineWordsOnly(Language::zh));
  }
  void TearDown() override {
    if (engine) engine->close();
  }

  void type(const std::string& keys) {
    for (char key : keys) h.session->handle(letter(std::string(1, key)));
  }

  QTemporaryDir userFolder;
  SessionHarness h;
  std::shared_ptr<EngineHandle> engine;
};

TEST_F(ChineseQueryOnBuiltFolder, AskingForMoreExtendsTheSameListAndANewModelEpochStartsAfresh) {
  type("shi");
  ASSERT_EQ(h.session->candidates().size(), 9u);
  EXPECT_TRUE(h.session->candidateHasMore());
  const auto id = h.session->chineseQueryID();
  ASSERT_TRUE(id);
  const auto first = h.session->candidates();

  h.session->requestChineseCandidates(18, *id);
  EXPECT_EQ(h.session->chineseQueryID(), id);
  ASSERT_EQ(h.session->candidates().size(), 18u);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), h.session->candidates().begin()));

  // Learning republishes the model: its list replaces the old one.
  const auto before = engine->queryModelIdentity();
  engine->learn(std::vector<std::string>{"十"});
  ASSERT_NE(engine->queryModelIdentity(), before);
  h.session->requestChineseCandidates(27, *id);
  EXPECT_NE(h.session->chineseQueryID(), id);
  EXPECT_EQ(h.session->candidates().size(), 9u) << "a new query starts with one page";
}

TEST_F(ChineseQueryOnBuiltFolder, OnlyACommitThatMayLearnQueuesItsAcceptance) {
  struct Case {
    const char* name;
    bool learningEnabled;
    bool incognito;
    bool accepted;
  };
  const Case cases[] = {
      {"learning", true, false, true},
      {"incognito", true, true, false},
      {"learning off", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto settings = engineWordsOnly(Language::zh);
    settings.learningEnabled = c.learningEnabled;
    settings.incognito = c.incognito;
    h.client->setText("");
    h.start(Language::zh, engine, settings);
    TraceCallLog::clear();
    type("nihao");
    ASSERT_FALSE(h.session->candidates().empty());
    const std::string best = h.session->candidates().front().word;
    h.session->handle(KeyStroke::space);
    EXPECT_EQ(h.client->text(), best);
    const auto calls = TraceCallLog::entries();
    EXPECT_TRUE(tracedInOrder({"new", "publish", "prospective"})) << ::testing::PrintToString(calls);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "accept"), c.accepted ? 1 : 0)
        << ::testing::PrintToString(calls);
  }
}

// Keys longer than a layout decodes show their composition alone, not the
// rows of fewer keys, and Space commits them as typed; a megabyte of keys
// answers as soon.
TEST_F(ChineseQueryOnBuiltFolder, KeysPastWhatTheLayoutDecodesShowNoRowsAndSpaceCommitsThemAsTyped) {
  struct Case {
    const char* name;
    int layout;
    char key;
    std::size_t decoded;  // the most keys the layout decodes
  };
  const Case cases[] = {
      {"full keyboard", ZhRules::layoutQwerty, 'a', 256},
      {"keypad", ZhRules::layoutT9, '2', 64},
      {"past a megabyte", ZhRules::layoutQwerty, 'a', std::size_t{1} << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto settings = engineWordsOnly(Language::zh);
    settings.zhLayoutMode = c.layout;
    h.client->setText("");
    h.start(Language::zh, engine, settings);
    const auto press = [&] {
      h.session->handle(c.layout == ZhRules::layoutT9 ? digitKey(c.key - '0')
                                                      : letter(std::string(1, c.key)));
    };
    press();
    ASSERT_FALSE(h.session->candidates().empty());
    h.peer.setComposing(std::string(c.decoded - 1, c.key));
    press();
    const std::string decoded(c.decoded, c.key);
    if (c.decoded <= 1024) {
      ASSERT_FALSE(h.session->candidates().empty()) << "the layout decodes this many keys";
      EXPECT_NE(h.client->markedText(), decoded) << "shown as the syllables they spell";
    }
    press();
    const std::string typed = decoded + c.key;
    EXPECT_TRUE(h.session->candidates().empty());
    EXPECT_EQ(h.client->markedText(), typed) << "shown as typed, split into nothing";
    h.session->handle(KeyStroke::space);
    EXPECT_EQ(h.client->markedText(), "");
    EXPECT_TRUE(h.client->text().starts_with(typed)) << h.client->text().substr(0, 40);
  }
}

TEST_F(ChineseQueryOnBuiltFolder, EmojiTheSystemCannotDrawLeaveTheMixedList) {
  const auto emojiCount = [&] {
    const auto& candidates = h.session->candidates();
    return std::count_if(candidates.begin(), candidates.end(), [](const Candidate& candidate) {
      return candidate.origin == CandidateOrigin::emoji();
    });
  };
  auto settings = SessionSettings::factory(Language::zh);
  settings.emojiSuggest = true;
  h.start(Language::zh, engine, settings);
  type("nihao");
  ASSERT_GT(emojiCount(), 0) << "the engine mixes an emoji into this list";
  h.session->setEmojiRenderable([](const std::string&) { return false; });
  h.session->handle(KeyStroke::escape);
  type("nihao");
  EXPECT_EQ(emojiCount(), 0);
  EXPECT_FALSE(h.session->candidates().empty());
}

TEST_F(ChineseQueryOnBuiltFolder, ADirectWordReplacedByItsCandidateIsTracedAndLearned) {
  auto settings = engineWordsOnly(Language::zh);
  settings.commitMode = CommitMode::direct;
  h.start(Language::zh, engine, settings);
  TraceCallLog::clear();
  // In direct mode the letters go straight into the host.
  type("nihao");
  EXPECT_EQ(h.client->text(), "nihao");
  ASSERT_FALSE(h.session->candidates().empty());
  const std::string best = h.session->candidates().front().word;
  h.session->selectCandidate(0, h.session->candidatePresentationID());
  EXPECT_EQ(h.client->text(), best);
  EXPECT_TRUE(tracedInOrder(
      {"new", "edit 0  to n", "edit 0 niha to nihao", "publish", "prospective " + best, "accept"}))
      << ::testing::PrintToString(TraceCallLog::entries());
}

// Input assets that arrive after the first keys, made from an engine of the
// same folder.
class ChineseInputArrival : public ::testing::Test {
 protected:
  struct EngineDeleter {
    void operator()(ImeEngine* engine) const { ime_engine_free(engine); }
  };

  void SetUp() override {
    if (!std::filesystem::exists(kZhFolder / "zh.imlx")) GTEST_SKIP() << "the zh folder was not built";
    source.reset(ime_engine_new((kZhFolder / "zh.imlx").c_str()));
    ASSERT_TRUE(source) << ime_last_error();
    fake->chineseRows["nihao"] = {"你好"};
    h.client->setText("");
    h.start(Language::zh, fake, engineWordsOnly(Language::zh));
    for (const char key : std::string("nihao")) h.session->handle(letter(std::string(1, key)));
  }

  std::shared_ptr<ChineseInputAssets> makeAssets() {
    auto assets = ChineseInputAssets::fromEngine(source.get(), 0);
    EXPECT_TRUE(assets);
    return assets ? assets.value() : nullptr;
  }

  std::unique_ptr<ImeEngine, EngineDeleter> source;
  SessionHarness h;
  std::shared_ptr<FakeCandidateEngine> fake = std::make_shared<FakeCandidateEngine>();
};

TEST_F(ChineseInputArrival, TheMarkedTextTurnsSegmentedWithoutANewQuery) {
  EXPECT_EQ(h.client->markedText(), "nihao");
  const auto id = h.session->chineseQueryID();
  const auto asked = fake->chineseDemands.size();
  fake->assets = makeAssets();
  const auto generation = fake->assets->identity().generation;
  EXPECT_FALSE(h.session->refreshAfterChineseInputAvailability(h.session->keyRevision() - 1, generation));
  EXPECT_FALSE(
      h.session->refreshAfterChineseInputAvailability(h.session->keyRevision(), QUuid::createUuid()));
  EXPECT_EQ(h.client->markedText(), "nihao");

  EXPECT_TRUE(h.session->refreshAfterChineseInputAvailability(h.session->keyRevision(), generation));
  EXPECT_EQ(h.client->markedText(), "ni'hao");
  EXPECT_EQ(h.session->chineseQueryID(), id);
  EXPECT_EQ(fake->chineseDemands.size(), asked);
}

TEST_F(ChineseInputArrival, ARunBoundToOtherAssetsStartsAfresh) {
  fake->assets = makeAssets();
  h.session->refreshCandidates();  // a run bound to these assets
  const auto id = h.session->chineseQueryID();
  fake->assets = makeAssets();
  EXPECT_TRUE(h.session->refreshAfterChineseInputAvailability(h.session->keyRevision(),
                                                              fake->assets->identity().generation));
  EXPECT_NE(h.session->chineseQueryID(), id);
}

// A word chosen below the first row comes first the next time its keys are
// typed, in an empty field and after the text it was chosen after.
TEST_F(ChineseQueryOnBuiltFolder, AWordChosenBelowTheFirstRowComesFirstNextTime) {
  struct Case {
    const char* keys;
    const char* chosen;
    const char* before;  // the field's text when it was chosen
  };
  const Case cases[] = {{"shiyan", "试验", ""},
                        {"yuyan", "寓言", ""},
                        {"lianxi", "练习", "联系"},
                        {"shijian", "事件", ""},
                        {"xuexi", "学系", ""}};
  const auto typeIn = [&](const std::string& before, const std::string& keys) {
    h.client->setText(before);
    h.start(Language::zh, engine, engineWordsOnly(Language::zh), before);
    type(keys);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    typeIn(c.before, c.keys);
    const auto& shown = h.session->candidates();
    const auto row = std::find_if(shown.begin(), shown.end(),
                                  [&](const Candidate& candidate) { return candidate.word == c.chosen; });
    ASSERT_NE(row, shown.end());
    ASSERT_NE(row, shown.begin()) << "the word is not first yet";
    h.session->handle(digitKey(static_cast<int>(row - shown.begin()) + 1));
    ASSERT_EQ(h.client->text(), std::string(c.before) + c.chosen);
    engine->saveUserModel();  // the writer has applied what was learned

    for (const std::string& before : {std::string(), std::string(c.before)}) {
      typeIn(before, c.keys);
      ASSERT_FALSE(h.session->candidates().empty());
      EXPECT_EQ(h.session->candidates().front().word, c.chosen) << "after \"" << before << "\"";
    }
  }
}

// A character chosen from the second page of its syllable comes first the
// next time the syllable is typed.
TEST_F(ChineseQueryOnBuiltFolder, ACharacterChosenFromTheSecondPageComesFirstNextTime) {
  for (const char* keys : {"yi", "ji", "shi"}) {
    SCOPED_TRACE(keys);
    h.client->setText("");
    h.start(Language::zh, engine, engineWordsOnly(Language::zh));
    type(keys);
    const auto first = h.session->visibleCandidates();
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(h.session->handle(KeyStroke::pageNext));
    const auto second = h.session->visibleCandidates();
    ASSERT_GE(second.size(), 3u);
    ASSERT_NE(second.front().word, first.front().word) << "the second page shows";
    const std::string chosen = second[2].word;
    h.session->handle(digitKey(3));
    ASSERT_EQ(h.client->text(), chosen);

    type(keys);  // again at once, right after it in the same field, while the writer learns
    ASSERT_FALSE(h.session->candidates().empty());
    EXPECT_EQ(h.session->candidates().front().word, chosen) << "right after itself";
    h.session->handle(KeyStroke::escape);

    h.client->setText("");
    h.start(Language::zh, engine, engineWordsOnly(Language::zh));
    type(keys);
    ASSERT_FALSE(h.session->candidates().empty());
    EXPECT_EQ(h.session->candidates().front().word, chosen);
  }
}

}  // namespace
}  // namespace tolv::core::testing
