/*
 * Feeds accepted tokens and typed literals straight to a session and checks which lists they reach
 * and what is announced. A token goes into a short context list and a longer sentence list whether
 * or not it is learned; a notification follows when it is. Literals typed by consecutive keys grow
 * one context token, while a dirty context either waits for the host or, in Chinese, is read from
 * it.
 */
#include <gtest/gtest.h>

#include "Platform/Notifications/notification_center.h"
#include "TolvCore/tests/Session/session_fakes.h"

namespace tolv::core {
namespace {

using testing::SessionHarness;

// Every learning notification posted while it lives.
class LearnActivityLog {
 public:
  // The handler captures `this`, so the log must stay where it was made; that is why it cannot be
  // copied and why the destructor removes the observer.
  LearnActivityLog()
      : id_(platform::NotificationCenter::local().addObserver(
            std::string(InputSession::learnActivityNotification), nullptr,
            [this](const platform::Notification& notification) {
              posted.push_back(notification.userInfo);
            })) {}
  ~LearnActivityLog() { platform::NotificationCenter::local().removeObserver(id_); }
  LearnActivityLog(const LearnActivityLog&) = delete;
  LearnActivityLog& operator=(const LearnActivityLog&) = delete;

  std::vector<platform::UserInfo> posted;

 private:
  platform::NotificationCenter::ObserverId id_;
};

std::vector<std::string> numbered(const std::string& prefix, int count) {
  std::vector<std::string> tokens;
  for (int i = 1; i <= count; ++i) tokens.push_back(prefix + std::to_string(i));
  return tokens;
}

TEST(AcceptedTokens, KeepTheLastEightAsContextAndTheLastFortyEightAsSentence) {
  SessionHarness h;
  h.start(Language::latin);
  const auto tokens = numbered("w", 49);
  // Eight tokens fill the context exactly. The ninth leaves w2 to w9.
  h.session->recordAcceptedTokens(std::vector<std::string>(tokens.begin(), tokens.begin() + 8), false);
  EXPECT_EQ(h.session->contextTokens(), std::vector<std::string>(tokens.begin(), tokens.begin() + 8));
  h.session->recordAcceptedTokens({tokens[8]}, false);
  EXPECT_EQ(h.session->contextTokens(), std::vector<std::string>(tokens.begin() + 1, tokens.begin() + 9))
      << "the ninth pushes the oldest out";
  // These 39 bring the total to 48, the most the sentence list holds. The next call adds w49 and
  // leaves w2 to w49, with w42 to w49 as context.
  h.session->recordAcceptedTokens(std::vector<std::string>(tokens.begin() + 9, tokens.begin() + 48), false);
  EXPECT_EQ(h.session->sentenceTokens(), std::vector<std::string>(tokens.begin(), tokens.begin() + 48));
  h.session->recordAcceptedTokens({tokens[48]}, false);
  EXPECT_EQ(h.session->sentenceTokens(), std::vector<std::string>(tokens.begin() + 1, tokens.end()))
      << "the 49th pushes the oldest out";
  EXPECT_EQ(h.session->contextTokens(), std::vector<std::string>(tokens.end() - 8, tokens.end()));
}

TEST(AcceptedTokens, AreAnnouncedOnlyWhenLearnedAndNotEmpty) {
  struct Case {
    const char* name;
    Language language;
    std::vector<std::string> tokens;
    bool notified;
    std::vector<platform::UserInfo> posted;
  };
  // The count leaves empty tokens out: three tokens with one empty in the middle give 2, and a
  // list of empty ones posts nothing.
  const Case cases[] = {
      {"learned Kazakh",
       Language::kkArab,
       {"سالەم", "", "دوس"},
       true,
       {{{"count", "2"}, {"lang", "kk_arab"}}}},
      {"learned Latin", Language::latin, {"ab"}, true, {{{"count", "1"}, {"lang", "latin"}}}},
      {"learned traditional Mongolian", Language::mvf, {"ᠮᠣᠩᠭᠣᠯ"}, true, {{{"count", "1"}, {"lang", "mvf"}}}},
      {"only empty tokens", Language::latin, {"", ""}, true, {}},
      {"not learned", Language::latin, {"ab"}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionHarness h;
    h.start(c.language);
    LearnActivityLog log;
    h.session->recordAcceptedTokens(c.tokens, c.notified);
    EXPECT_EQ(log.posted, c.posted);
    std::vector<std::string> kept;
    for (const auto& token : c.tokens) {
      if (!token.empty()) kept.push_back(token);
    }
    EXPECT_EQ(h.session->contextTokens(), kept) << "the lists are kept whether learned or not";
    EXPECT_EQ(h.session->sentenceTokens(), kept);
  }
}

TEST(AcceptedTokens, AreNeverLearnedWithoutAnEngineOwner) {
  SessionHarness h;
  h.start(Language::latin, std::make_shared<testing::FakeCandidateEngine>());
  // With the fake engine there is no owner to learn for, and null comes back instead of prepared
  // learning.
  EXPECT_EQ(h.session->prepareTokenLearning({"ab"}), nullptr);
}

TEST(TypedLiterals, ConsecutiveKeysJoinIntoOneContextToken) {
  struct Written {
    std::string text;
    bool afterAnotherKey = false;  // a key without a literal came between
  };
  struct Case {
    const char* name;
    std::vector<Written> written;  // one a key
    std::vector<std::string> context;
  };
  // A literal here is text with a decimal digit in it, Arabic-Indic ones included. In the third
  // row "." is not recorded but its key still breaks the run, so "1" and "2" stay apart; in the
  // last, "b" has no digit and adds nothing.
  const Case cases[] = {
      {"a number typed digit by digit", {{"1"}, {"2"}, {"3"}}, {"123"}},
      {"a key in between starts anew", {{"1"}, {"2"}, {"3", true}}, {"12", "3"}},
      {"text without digits is no literal", {{"1"}, {"."}, {"2"}}, {"1", "2"}},
      {"other decimal digits count", {{"١"}, {"٢"}}, {"١٢"}},
      {"a digit anywhere in the text", {{"a1"}, {"b"}}, {"a1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionHarness h;
    h.start(Language::latin);
    for (const Written& written : c.written) {
      // An extra key begins and records nothing, so the two literals are no longer consecutive.
      if (written.afterAnotherKey) h.peer.beginKey();
      h.peer.beginKey();
      h.session->recordTypedLiteralBoundary(written.text);
    }
    EXPECT_EQ(h.session->contextTokens(), c.context);
  }
}

TEST(TypedLiterals, WaitForTheHostWhileTheContextIsDirty) {
  SessionHarness h;
  h.start(Language::latin);
  // A cursor move makes the context dirty. The literal is then neither stored nor allowed to clear
  // the flag.
  h.session->cursorMoved();
  ASSERT_TRUE(h.session->contextDirty());
  h.session->recordTypedLiteralBoundary("7");
  EXPECT_TRUE(h.session->contextTokens().empty());
  EXPECT_TRUE(h.session->contextDirty());
}

TEST(TypedLiterals, InChineseLatinRunsCountAndADirtyContextIsReadFromTheHost) {
  struct Case {
    const char* name;
    std::string host;
    std::string written;
    std::vector<std::string> context;  // after the literal, the context being dirty
  };
  // In the first row the literal is already in the host when it is recorded: "c" is the end of
  // "我们abc", and the context becomes that whole text.
  const Case cases[] = {
      {"letters after an edit", "我们abc", "c", {"我们abc"}},
      {"full-width letters", "", "ＡＢ", {"ＡＢ"}},
      {"an empty host gives the literal", "", "x", {"x"}},
      {"a mark is no literal", "我们", "，", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionHarness h;
    h.start(Language::zh);
    h.client->setText(c.host);
    h.session->cursorMoved();
    // Set after the cursor move, so there is a sentence for the literal to end; a mark leaves it
    // in place.
    h.peer.setSentenceTokens({"earlier"});
    h.session->recordTypedLiteralBoundary(c.written);
    EXPECT_EQ(h.session->contextTokens(), c.context);
    const bool literal = !c.context.empty();
    EXPECT_EQ(h.session->contextDirty(), !literal);
    EXPECT_EQ(h.session->sentenceTokens().empty(), literal) << "a Chinese literal ends the sentence";
  }
}

}  // namespace
}  // namespace tolv::core
