#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Engine/native_choice_action.h"
#include "TolvCore/Engine/native_choice_page.h"

namespace tolv::core {

// Joins the token lists that cross the engine boundary: context tokens into
// the engine, a candidate's "t" out of it (U+001F, unit separator).
inline constexpr std::string_view engineTokenSeparator = "\x1F";

// The tokens as one text for the engine, joined with engineTokenSeparator.
std::string joinEngineTokens(std::span<const std::string> tokens);
// The pieces between separators, empty ones kept.
std::vector<std::string> splitEngineTokens(std::string_view text);

// The operation that produced a candidate list.
enum class CandidateSource { complete, correct, predict, none, calculate };

// Where a Chinese engine row comes from.
enum class ChineseRowSource { native, raw, overlay };

template <>
struct RawValues<ChineseRowSource> {
  static constexpr std::array<std::pair<ChineseRowSource, std::string_view>, 3> rows{{
      {ChineseRowSource::native, "native"},
      {ChineseRowSource::raw, "raw"},
      {ChineseRowSource::overlay, "overlay"},
  }};
};

// Who produced a candidate; a traditional-Mongolian suffix also carries its
// suffix key and its shortcut number.
class CandidateOrigin {
 public:
  enum class Kind { mvfSuffix, engine, phrase, emoji, english, calculation, quickDateTime };

  static constexpr CandidateOrigin mvfSuffix(int key, int number) { return {Kind::mvfSuffix, key, number}; }
  static constexpr CandidateOrigin engine() { return {Kind::engine}; }
  static constexpr CandidateOrigin phrase() { return {Kind::phrase}; }
  static constexpr CandidateOrigin emoji() { return {Kind::emoji}; }
  static constexpr CandidateOrigin english() { return {Kind::english}; }
  static constexpr CandidateOrigin calculation() { return {Kind::calculation}; }
  static constexpr CandidateOrigin quickDateTime() { return {Kind::quickDateTime}; }

  constexpr Kind kind() const { return kind_; }
  // The suffix key and number of a mvfSuffix origin; none for the others.
  constexpr std::optional<int> suffixKey() const {
    return kind_ == Kind::mvfSuffix ? std::optional<int>(key_) : std::nullopt;
  }
  constexpr std::optional<int> suffixNumber() const {
    return kind_ == Kind::mvfSuffix ? std::optional<int>(number_) : std::nullopt;
  }

  friend constexpr bool operator==(const CandidateOrigin&, const CandidateOrigin&) = default;

 private:
  constexpr CandidateOrigin(Kind kind, int key = 0, int number = 0)
      : kind_(kind), key_(key), number_(number) {}

  Kind kind_;
  int key_;  // zero unless mvfSuffix, so equality compares the payload only there
  int number_;
};

// One entry of a candidate list. Copies are independent, except that the two
// native handles inside are shared.
struct Candidate {
  // The engine page row this candidate was read from; set by the Chinese
  // query path only.
  std::optional<NativeChoiceRow> nativeChoiceRow;
  // The engine action attached when a choice trace publishes the candidate.
  std::optional<NativeChoiceAction> nativeChoiceAction;
  std::string word;  // committed text
  double score;
  std::int64_t consumed;  // typed input covered, as the engine counts it; -1 when it did not say
  std::optional<std::string> pinyin;
  std::optional<std::vector<std::string>> tokens;  // engine tokens, for learning
  std::optional<ChineseRowSource> chineseSource;
  CandidateOrigin origin;
  std::optional<std::string> display;  // shown instead of `word`

  Candidate(std::string word, double score, std::int64_t consumed, std::optional<std::string> pinyin,
            std::optional<std::vector<std::string>> tokens, CandidateOrigin origin,
            std::optional<std::string> display, std::optional<ChineseRowSource> chineseSource);

  const std::string& displayText() const { return display ? *display : word; }
  std::optional<int> suffixKey() const { return origin.suffixKey(); }
  // The digit label beside the candidate at `pageIndex` on its page.
  std::optional<int> shortcutNumber(int pageIndex, bool highlighted) const;

  // All fields but the action must agree (scores exactly, so NaN never does);
  // native rows are then equal when both are absent or the engine says they
  // are the same row.
  friend bool operator==(const Candidate& a, const Candidate& b);
};

}  // namespace tolv::core
