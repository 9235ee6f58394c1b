// Fuzz target of the engine JSON reader and of the readers of a Chinese
// query's syllables and prediction metadata. Besides not crashing, every reply
// they accept must be JSON to an independent reader, with the same words and
// numbers, and every refusal of the engine JSON reader must point inside the
// input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include <nlohmann/json.hpp>

#include "TolvCore/Base/utf8.h"
#include "TolvCore/Engine/chinese_query_json.h"
#include "TolvCore/Engine/engine_json.h"

namespace {

using namespace tolv::core;

void require(bool condition) {
  if (!condition) std::abort();
}

std::size_t scalarCount(std::string_view bytes) {
  std::size_t count = 0;
  for (std::size_t offset = 0; offset < bytes.size();) {
    offset += decodeUtf8(bytes, offset).byteLength;
    ++count;
  }
  return count;
}

void checkRefusal(const EngineJson::ParseError& error, std::size_t scalars) {
  require(error.offset <= scalars);
  require(scalarCount(error.snippet) <= 200);
  require(!error.message.empty());
}

void checkCandidates(std::string_view json,
                     const Result<std::vector<Candidate>, EngineJson::ParseError>& read) {
  if (!read) {
    checkRefusal(read.error(), scalarCount(json));
    return;
  }
  if (json.empty()) return;
  const nlohmann::json reference = nlohmann::json::parse(json, nullptr, false);
  require(!reference.is_discarded() && reference.is_array() && reference.size() == read->size());
  for (std::size_t index = 0; index < read->size(); ++index) {
    require(reference[index]["w"].get<std::string>() == (*read)[index].word);
    require(reference[index]["s"].get<double>() == (*read)[index].score);
  }
}

// Accepted side texts are arrays whose items carry the same words (and, for
// syllables, the same scores) as an independent reader sees.
template <class Item>
void checkSideText(std::string_view json, const Result<std::vector<Item>, ChineseQueryJson::DecodeError>& read) {
  if (!read) {
    require(!read.error().message.empty());
    return;
  }
  const nlohmann::json reference = nlohmann::json::parse(json, nullptr, false);
  require(!reference.is_discarded() && reference.is_array() && reference.size() == read->size());
  for (std::size_t index = 0; index < read->size(); ++index) {
    const Item& item = (*read)[index];
    if constexpr (std::is_same_v<Item, ChineseSyllable>) {
      require(reference[index]["w"].get<std::string>() == item.text);
      require(reference[index]["s"].get<double>() == item.score);
    } else {
      require(reference[index]["w"].get<std::string>() == item.word);
      require(reference[index]["probability"]["hi"]["exponent2"].get<double>() ==
              static_cast<double>(item.probability.hi.exponent2));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);

  const auto plain = EngineJson::parseCandidates(json);
  checkCandidates(json, plain);
  const auto chinese = EngineJson::parseChineseCandidates(json);
  checkCandidates(json, chinese);
  // Chinese rows are plain rows that all carry a source.
  require(!chinese || plain);
  require(EngineJson::parseCandidatesLenient(json).size() == (plain ? plain->size() : 0));

  // Against the empty key string first: a reply that reads but does not fit
  // is refused by the check, not by the reader.
  const auto composition = EngineJson::parseComposition(json, "");
  const auto* refusal = composition ? nullptr : std::get_if<EngineJson::ParseError>(&composition.error());
  if (refusal != nullptr) {
    checkRefusal(*refusal, scalarCount(json));
  } else {
    const nlohmann::json reference = nlohmann::json::parse(json, nullptr, false);
    require(!reference.is_discarded() && reference.is_object());
    const std::string keys = reference["keys"].get<std::string>();
    const auto own = EngineJson::parseComposition(json, keys);
    if (own) {
      require(own->keys == keys);
      require(own->displayText().empty() == keys.empty());
    } else {
      require(std::holds_alternative<ChineseQueryFailure>(own.error()));
    }
  }
  checkSideText(json, ChineseQueryJson::parseSyllables(json));
  checkSideText(json, ChineseQueryJson::parsePredictionMetadata(json));
  return 0;
}
