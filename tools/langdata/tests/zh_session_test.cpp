// A Chinese composition analysed in its session gives, after every edit, the
// very page a stateless analysis of the same request gives, and holds what a
// fresh session fed the final keys at once holds. Scripts of edits are drawn
// from a fixed list of seeds; TOLV_ZH_SESSION_SCRIPTS=N draws N of them for a
// long run. A script that once failed stays a row of the table below.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "chinese/pinyin/keys.h"
#include "chinese_engine.h"
#include "engine/realtime_product/zh_session.h"
#include "zh_page_fields.h"
#include "zh_session_scripts.h"

namespace tolv::langdata {
namespace {

using tools::apply_edit;
using tools::edit_text;
using tools::generate_zh_script;
using tools::parse_edits;
using tools::ZhEdit;
using tools::ZhEditKind;
using tools::ZhScript;
using tools::ZhScriptOptions;

using ime::choice_observation::TrainingObservation;
using ime::realtime_product::ZhSession;

// The default run: scripts of 6 to 24 edits whose compositions never pass
// kShortKeys keys, few enough for a short run of the whole suite.
constexpr std::size_t kDefaultScripts = 24;
constexpr std::size_t kDefaultPairScripts = 12;
constexpr std::size_t kShortKeys = 20;
// The long run's keys go past every layout's cap on decoded keys, so that
// the pages past it are compared too.
constexpr std::size_t kLongestKeys = 1024;

struct Row {
  std::string options;
  std::string edits;
};

// Scripts written by hand for what a session must get right, and scripts
// that once failed, as the failure printed them.
std::vector<Row> regression_rows() {
  std::vector<Row> rows = {
      {"full", "+n +i +h +a +o < < < < <"},
      {"t9,top=6", ":9694264782345464 =74 +6 <"},
      {"full", "+x +i +a +n '2 < +n"},
      {"dual", ":bugao +S +H +I <"},
      {"full,characters", ":zhongguo ! +r +e +n"},
      {"full,context=我们", "+w +o @full,fuzzy=1,traditional +s +h +i @full"},
      {"dual,fuzzy=274,context=哈", "+g +g < @dual,traditional,context=叫 +e +u +z +u < :bggetueeeb +g +g"},
      {"full,fuzzy=244,traditional", "+q < +i < +a +' '1 +s +h < '3 +o < +u =2p < @full,characters <"},
  };
  // A long keypad sentence pasted at once.
  std::string digits;
  while (digits.size() < 300)
    digits += ime::pinyin::keys_of("jintiantianqihenhaowomenyiqiquchifanranhouqukandianying",
                                   ime::pinyin::kLayoutT9);
  rows.push_back({"t9,top=6", ":" + digits.substr(0, 300)});
  return rows;
}

// The most frequent words of the lexicon made only of Chinese characters:
// the words a user's context most often ends in.
std::vector<std::string> context_words() {
  const auto& lexicon = chinese().assets().lexicon;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> counted;  // (unigram, id)
  for (std::uint32_t id = 0; id < lexicon.word_count(); ++id) {
    const std::string_view word = lexicon.word(id);
    if (word.size() < 3 || !std::all_of(word.begin(), word.end(), [](char c) { return (c & 0x80) != 0; }))
      continue;
    counted.emplace_back(lexicon.unigram(id), id);
  }
  const std::size_t kept = std::min<std::size_t>(counted.size(), 300);
  std::partial_sort(
      counted.begin(), counted.begin() + static_cast<std::ptrdiff_t>(kept), counted.end(),
      [](const auto& a, const auto& b) { return std::tie(b.first, a.second) < std::tie(a.first, b.second); });
  std::vector<std::string> words;
  for (std::size_t i = 0; i < kept; ++i) words.emplace_back(lexicon.word(counted[i].second));
  return words;
}

// A page and what learning observed of it as lines of fields, or the
// analysis's error.
using Analysed = std::vector<std::string>;

Analysed analysed(const ime::Result<ime::choice_event::PageAnalysis>& page,
                  const TrainingObservation& observation) {
  if (!page) return {"error = " + page.error().message};
  Analysed fields = page_fields(*page);
  for (const std::string& line : observation_fields(observation)) fields.push_back("observation." + line);
  return fields;
}

// The first line in which two analyses differ; empty when they agree.
std::string first_difference(const Analysed& expected, const Analysed& actual) {
  const std::size_t common = std::min(expected.size(), actual.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (expected[i] != actual[i]) return "stateless: " + expected[i] + "\n  session: " + actual[i];
  }
  if (expected.size() == actual.size()) return {};
  if (expected.size() > common) return "stateless: " + expected[common] + "\n  session: (no more)";
  return "stateless: (no more)\n  session: " + actual[common];
}

Analysed stateless(const ime::engine::Engine& engine, const ime::choice_receipt::ChoiceQuery& request) {
  TrainingObservation observation;
  const auto page = engine.zh_analyze_realtime_observed(request, nullptr, &observation, false);
  return analysed(page, observation);
}

Analysed in_session(const ime::engine::Engine& engine, ZhSession& session,
                    const ime::choice_receipt::ChoiceQuery& request) {
  TrainingObservation observation;
  const auto page = engine.zh_analyze_realtime_in(session, request, nullptr, &observation);
  return analysed(page, observation);
}

struct Counts {
  std::size_t pages = 0;   // pages of a session compared with stateless ones
  std::size_t states = 0;  // sessions compared with fresh ones
};

// Runs a script's edits in one session of the engine and checks every page;
// `name` tells which script a failure belongs to. Stops at the first failure.
void run_script(const ime::engine::Engine& engine, const std::string& name, const ZhScript& script,
                Counts& counts) {
  ZhSession session;
  std::size_t session_requests = 0;  // since the session was made or cleared
  ZhScriptOptions options = script.options;
  std::string keys;
  std::string done;  // the edits so far, as a row writes them
  for (const ZhEdit& edit : script.edits) {
    auto edited = apply_edit(keys, edit, options);
    ASSERT_TRUE(edited) << name << ": the edit " << edit_text(edit) << " does not fit the keys " << keys;
    keys = std::move(*edited);
    done += (done.empty() ? "" : " ") + edit_text(edit);
    if (edit.kind == ZhEditKind::kClear) {
      session.clear();
      session_requests = 0;
      continue;
    }
    const auto request = options.request(keys);
    const std::string where = name + "\n  row: {\"" + script.options.text() + "\", \"" + done +
                              "\"}\n  keys: " + keys + "\n  options: " + options.text() + "\n  ";
    const Analysed expected = stateless(engine, request);
    const std::string page_difference = first_difference(expected, in_session(engine, session, request));
    ++session_requests;
    ++counts.pages;
    ASSERT_TRUE(page_difference.empty()) << where << page_difference;
    // A session asked once since it was made is a fresh session fed the
    // final keys at once.
    if (session_requests == 1) continue;
    ZhSession fresh;
    const std::string fresh_difference = first_difference(expected, in_session(engine, fresh, request));
    ASSERT_TRUE(fresh_difference.empty()) << where << "(a fresh session) " << fresh_difference;
    ASSERT_TRUE(session.holds_same_state(fresh))
        << where << "the session holds another state than a fresh one";
    ++counts.states;
  }
}

TEST(ZhSessionRealData, RegressionRowsGiveTheStatelessPages) {
  Counts counts;
  const std::vector<Row> rows = regression_rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto options = ZhScriptOptions::parse(rows[i].options);
    const auto edits = parse_edits(rows[i].edits);
    ASSERT_TRUE(options && edits) << "row " << i << " is malformed";
    run_script(chinese(), "row " + std::to_string(i), {*options, *edits}, counts);
    if (HasFatalFailure()) return;
  }
  std::cout << rows.size() << " rows: " << counts.pages << " pages and " << counts.states
            << " states compared\n";
}

// The most keys a script's composition holds at once.
std::size_t longest_keys(const ZhScript& script) {
  ZhScriptOptions options = script.options;
  std::string keys;
  std::size_t longest = 0;
  for (const ZhEdit& edit : script.edits) {
    keys = apply_edit(std::move(keys), edit, options).value_or("");
    longest = std::max(longest, keys.size());
  }
  return longest;
}

// The default run takes the first `default_scripts` seeds whose
// compositions stay short, as most are (a long keypad page costs seconds); a
// long run takes every seed up to TOLV_ZH_SESSION_SCRIPTS.
void run_drawn_scripts(const ime::engine::Engine& engine, std::size_t default_scripts) {
  const char* asked = std::getenv("TOLV_ZH_SESSION_SCRIPTS");
  const std::size_t long_run = asked != nullptr ? std::strtoull(asked, nullptr, 10) : 0;
  const std::vector<std::string> words = context_words();
  ASSERT_FALSE(words.empty());
  std::size_t scripts = 0;
  Counts counts;
  for (std::uint64_t seed = 1; long_run != 0 ? seed <= long_run : scripts < default_scripts; ++seed) {
    const ZhScript script = generate_zh_script(seed, words, kLongestKeys);
    if (long_run == 0 && longest_keys(script) > kShortKeys) continue;
    run_script(engine, "seed " + std::to_string(seed), script, counts);
    if (::testing::Test::HasFatalFailure()) return;
    ++scripts;
  }
  std::cout << scripts << " scripts: " << counts.pages << " pages and " << counts.states
            << " states compared\n";
}

TEST(ZhSessionRealData, DrawnScriptsGiveTheStatelessPages) { run_drawn_scripts(chinese(), kDefaultScripts); }

// With word pairs a context word's rows change the first words and the
// sentences a session keeps from key to key.
TEST(ZhSessionRealData, DrawnScriptsGiveTheStatelessPagesWithWordPairs) {
  run_drawn_scripts(chinese_with_pairs(), kDefaultPairScripts);
}

// The next key cancels a key's analysis wherever it has got to: the key
// asked again in the same session gives the stateless page. The cancel comes
// after growing delays, so that it lands in every stage of the analysis.
void cancel_at_any_point(const ime::engine::Engine& engine) {
  const auto options = ZhScriptOptions::parse("full");
  ASSERT_TRUE(options);
  const std::string typed = "nihaoshijie";
  std::size_t cancelled = 0;
  for (std::size_t length = 2; length <= typed.size(); ++length) {
    const auto before = options->request(typed.substr(0, length - 1));
    const auto request = options->request(typed.substr(0, length));
    const Analysed expected = stateless(engine, request);
    for (int delay_us = 1; delay_us < 30000; delay_us += delay_us / 2 + 1) {
      ZhSession session;
      (void)in_session(engine, session, before);
      ime::ImeQueryToken token;
      std::thread next_key([&] {
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
        token.cancel();
      });
      const auto page = engine.zh_analyze_realtime_in(session, request, &token, nullptr);
      next_key.join();
      if (!page) ++cancelled;
      const std::string difference = first_difference(expected, in_session(engine, session, request));
      ASSERT_TRUE(difference.empty()) << "keys " << request.keys << ", cancelled after " << delay_us
                                      << " us\n  " << difference;
    }
  }
  EXPECT_GT(cancelled, 0U);
}

TEST(ZhSessionRealData, AKeyCancelledAtAnyPointLeavesTheSessionWhole) { cancel_at_any_point(chinese()); }
TEST(ZhSessionRealData, AKeyCancelledAtAnyPointLeavesTheSessionWholeWithWordPairs) {
  cancel_at_any_point(chinese_with_pairs());
}

}  // namespace
}  // namespace tolv::langdata
