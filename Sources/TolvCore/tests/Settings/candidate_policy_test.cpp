/*
 * Applies candidate policies to a recording target and compares the calls, written as strings,
 * with the expected sequence. The target also works out whether the engine ends up incognito,
 * since learning and incognito both decide that. One test builds its policies by hand, and the
 * other takes one from the settings.
 */
#include "TolvCore/Settings/candidate_policy.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

using testing::SettingsTest;
using Key = ImeSettings::Key;

// Records the calls in order, and keeps the engine's incognito switch as a
// handle does: incognito, or learning off.
class RecordingHandle final : public CandidatePolicyTarget {
 public:
  void setRecallFlags(RecallFlags flags) override {
    calls.push_back("recall " + std::to_string(flags.rawValue));
  }
  void setPhraseInComplete(bool enabled) override {
    calls.push_back(std::string("phrase ") + (enabled ? "1" : "0"));
  }
  // std::to_string writes six decimals, so 0.15 is recorded as "0.150000".
  void setCacheGamma(double gamma) override { calls.push_back("gamma " + std::to_string(gamma)); }
  void setLearningEnabled(bool enabled) override {
    calls.push_back(std::string("learning ") + (enabled ? "1" : "0"));
    learningEnabled = enabled;
    engineIncognito = incognito || !learningEnabled;
  }
  void setIncognito(bool on) override {
    calls.push_back(std::string("incognito ") + (on ? "1" : "0"));
    incognito = on;
    engineIncognito = incognito || !learningEnabled;
  }

  std::vector<std::string> calls;
  bool learningEnabled = true;
  bool incognito = true;
  // Starts true because incognito does. In the learning row, "learning 1" leaves it true and only
  // the closing "incognito 0" clears it.
  bool engineIncognito = true;
};

// Fuzzy and edit together give the raw value 3, and all flags give 1023, ten set bits. In the last
// row the engine stays incognito although the final call is "incognito 0", because learning is
// off.
TEST(CandidatePolicy, SetsTheEngineOptionsInOrderEndingWithIncognito) {
  struct Case {
    const char* name;
    CandidatePolicy policy;
    std::vector<std::string> calls;
    bool engineIncognito;
  };
  const Case cases[] = {
      {"learning",
       {RecallFlags(RecallFlags::all), true, 0.15, true, false},
       {"recall 1023", "phrase 1", "gamma 0.150000", "learning 1", "incognito 0"},
       false},
      {"incognito",
       {RecallFlags{RecallFlags::fuzzy, RecallFlags::edit}, false, 0.15, false, true},
       {"recall 3", "phrase 0", "gamma 0.150000", "learning 0", "incognito 1"},
       true},
      {"learning off, not incognito",
       {RecallFlags(), false, 0.0, false, false},
       {"recall 0", "phrase 0", "gamma 0.000000", "learning 0", "incognito 0"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHandle handle;
    c.policy.apply(handle);
    EXPECT_EQ(handle.calls, c.calls);
    EXPECT_EQ(handle.engineIncognito, c.engineIncognito);
  }
}

// Incognito alone must also turn learning off. The recall and phrase values are read back from the
// settings, so a changed default does not break the test; the other three calls are fixed.
TEST_F(SettingsTest, TheSettingsPolicyReachesTheEngineAsRead) {
  settings->set(Key::incognito, true);
  settings->set(Key::typoCorrection, false);
  RecordingHandle handle;
  settings->candidatePolicy(Language::zh).apply(handle);
  const auto flags = settings->recallFlags().rawValue;
  EXPECT_FALSE(RecallFlags(flags).contains(RecallFlags::fuzzy | RecallFlags::edit));
  const std::string phrase = settings->get(Key::phraseInComplete) ? "phrase 1" : "phrase 0";
  EXPECT_EQ(handle.calls, (std::vector<std::string>{"recall " + std::to_string(flags), phrase,
                                                    "gamma 0.150000", "learning 0", "incognito 1"}));
  EXPECT_TRUE(handle.engineIncognito);
}

}  // namespace
}  // namespace tolv::core
