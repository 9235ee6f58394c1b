#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "TolvCore/Base/result.h"
#include "TolvCore/Engine/candidate.h"
#include "TolvCore/Engine/chinese_composition.h"
#include "TolvCore/Engine/chinese_query_failure.h"

namespace tolv::core {

// Strict reader of the engine's JSON replies: a top-level array of candidate
// objects, or one composition object. Each object has a fixed key set with a
// fixed value type per key; anything else (a repeated or unknown key, a
// missing required key, another value type, trailing content, bytes that are
// not UTF-8) refuses the whole reply. Nothing nests deeper than the two
// shapes, so the reader never recurses. Safe on any thread.
namespace EngineJson {

struct ParseError {
  std::string message;     // Chinese, names the fault
  std::size_t offset = 0;  // Unicode scalars from the start of the input
  std::string snippet;     // the first 200 scalars of the whole input, never more

  // "引擎 JSON 解析失败@<offset>: <message>; 输入=<snippet>"
  std::string description() const;

  friend bool operator==(const ParseError&, const ParseError&) = default;
};

// What reading a composition can fail with: the reply itself, or its check
// against the key string.
using CompositionError = std::variant<ParseError, ChineseQueryFailure>;

// Candidates whose "source" may be absent; an absent or empty reply is an
// empty list.
Result<std::vector<Candidate>, ParseError> parseCandidates(std::optional<std::string_view> json);

// Chinese analysis rows: "source" is required in every object, and an empty
// reply is refused.
Result<std::vector<Candidate>, ParseError> parseChineseCandidates(std::string_view json);

// As parseCandidates, with every fault read as an empty list (the keystroke
// queries show nothing rather than fail).
std::vector<Candidate> parseCandidatesLenient(std::optional<std::string_view> json);

// Reads a composition, then validates it against `keys`.
Result<ChineseComposition, CompositionError> parseComposition(std::string_view json, std::string_view keys);

}  // namespace EngineJson

}  // namespace tolv::core
