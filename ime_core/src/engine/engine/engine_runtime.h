#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "user/choice_model/choice_model.h"
#include "user/user_model/personal_pairs.h"
#include "user/user_model/zh_user_words.h"
#include "user/user_model/zh_word_list.h"

namespace ime::engine {

// The recency cache: what was typed lately, so that it ranks higher for a
// while. Learns only while the engine's cache gamma is above 0; every new
// sentence fades it.
struct RecencyCache {
  // Each new sentence multiplies every count by kFade and forgets counts that
  // fall below kForget.
  static constexpr double kFade = 0.95;
  static constexpr double kForget = 0.05;

  std::unordered_map<std::string, double> words;
  std::unordered_map<std::string, double> pairs;  // previous U+001F word
  double total = 0;

  void fade();
  // A typed word counts 1 towards the total; the stem found inside a word
  // the lexicon lacks counts 0.5 and adds nothing to the total.
  void count_word(const std::string& word);
  void count_stem(const std::string& stem);
  void count_pair(const std::string& previous, const std::string& word);
};

// The personal counts an engine keeps while no user model is attached. They
// live as long as the engine and are never written anywhere.
struct FallbackCounts {
  std::unordered_map<std::string, double> words;
  user_model::PersonalPairs pairs;
  double learned = 0;  // words learned, never decayed
  double total = 0;    // decays with the counts

  // Multiplies every count and the total; removes nothing.
  void decay(double factor);
  void count_word(const std::string& word);
};

// The learned state of one engine view, kept in memory. Views share it until
// one of them changes it (`Engine::runtime_mut`).
struct EngineRuntime {
  // Chinese words learned while no user model is attached, and one entry per
  // word of `reading_support` with its readings at count 0, mirroring it.
  user_model::ZhUserWords zh_words;
  user_model::ZhUserWords reading_support_words;
  std::map<std::string, std::set<std::string>> reading_support;
  // The choice model used while no user model is attached, and the Chinese
  // words of its registered readings.
  choice_model::ChoiceModel choice;
  user_model::ZhUserWords choice_words;
  // `zh_words` and `choice_words` joined: the words the engine searches and
  // resolves while no user model is attached.
  user_model::ZhWordList zh_word_list;
  RecencyCache cache;
  FallbackCounts personal;
};

}  // namespace ime::engine
