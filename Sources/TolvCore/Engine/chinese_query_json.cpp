/*
 * Reads the engine's two JSON arrays into typed records and stops at the first fault with a
 * message saying where it lies. parseArray checks the text and its top-level shape, then hands
 * each object to a reader as a Members, whose typed getters go through member() for presence and
 * fault() for the wording. Nested objects become further Members with a longer path. Only shape
 * and types are checked here; whether lo <= hi, for instance, is left to
 * ChinesePredictionInterval::isValid.
 */
#include "TolvCore/Engine/chinese_query_json.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "TolvCore/Base/bounded_json.h"
#include "TolvCore/Base/json_integer.h"

namespace tolv::core::ChineseQueryJson {
namespace {

using Json = nlohmann::json;

// Reads the members of one object of one reply; the first fault names the
// reply, the item's position and the key.
class Members {
 public:
  Members(const Json& object, std::string_view what, std::size_t index)
      : object_(object), where_(std::string(what) + " 第 " + std::to_string(index) + " 项") {}

  Result<std::string, DecodeError> text(const char* key) const {
    TOLV_TRY_ASSIGN(value, member(key));
    if (!value->is_string()) return fault(key, "不是字符串");
    return value->get<std::string>();
  }

  Result<double, DecodeError> number(const char* key) const {
    TOLV_TRY_ASSIGN(value, member(key));
    if (!value->is_number()) return fault(key, "不是数字");
    return value->get<double>();
  }

  Result<std::int64_t, DecodeError> integer(const char* key) const {
    TOLV_TRY_ASSIGN(value, member(key));
    const std::optional<std::int64_t> number = exactInt64(*value);
    if (!number) return fault(key, "不是 64 位整数");
    return *number;
  }

  // The nested reader looks into the same parsed document, and its path grows by the key: a
  // missing mantissa in the third item reads "预测元数据 JSON 第 2 项 probability lo: mantissa 缺失", the
  // position counting from 0.
  Result<Members, DecodeError> object(const char* key) const {
    TOLV_TRY_ASSIGN(value, member(key));
    if (!value->is_object()) return fault(key, "不是对象");
    return Members(*value, where_ + " " + key);
  }

 private:
  Members(const Json& object, std::string where) : object_(object), where_(std::move(where)) {}

  // Gives a pointer into the parsed document instead of copying the value, which may be a whole
  // nested object.
  Result<const Json*, DecodeError> member(const char* key) const {
    const auto found = object_.find(key);
    if (found == object_.end()) return fault(key, "缺失");
    return &*found;
  }

  DecodeError fault(const char* key, const char* problem) const {
    return DecodeError{where_ + ": " + key + " " + problem};
  }

  // Refers into the document held by parseArray, so a Members must not outlive that call.
  const Json& object_;
  std::string where_;
};

// The objects of a top-level array, each read by `readItem`.
template <class T, class ReadItem>
Result<std::vector<T>, DecodeError> parseArray(std::string_view json, std::string_view what, ReadItem&& readItem) {
  const Json parsed = parseBoundedJson(json);
  // Tested before the array check, so that broken JSON and well-formed JSON of another shape get
  // different messages.
  if (parsed.is_discarded()) return DecodeError{std::string(what) + " 不是合法 JSON"};
  if (!parsed.is_array()) return DecodeError{std::string(what) + " 不是数组"};
  std::vector<T> items;
  items.reserve(parsed.size());
  for (std::size_t index = 0; index < parsed.size(); ++index) {
    if (!parsed[index].is_object()) {
      return DecodeError{std::string(what) + " 第 " + std::to_string(index) + " 项不是对象"};
    }
    // One bad item fails the whole text, and the items already read are dropped with it.
    TOLV_TRY_ASSIGN(item, readItem(Members(parsed[index], what, index)));
    items.push_back(std::move(item));
  }
  return items;
}

Result<ChinesePredictionBound, DecodeError> readBound(const Members& members) {
  TOLV_TRY_ASSIGN(mantissa, members.number("mantissa"));
  TOLV_TRY_ASSIGN(exponent2, members.integer("exponent2"));
  return ChinesePredictionBound{mantissa, exponent2};
}

Result<ChinesePredictionInterval, DecodeError> readInterval(const Members& members, const char* key) {
  TOLV_TRY_ASSIGN(interval, members.object(key));
  TOLV_TRY_ASSIGN(loMembers, interval.object("lo"));
  TOLV_TRY_ASSIGN(lo, readBound(loMembers));
  TOLV_TRY_ASSIGN(hiMembers, interval.object("hi"));
  TOLV_TRY_ASSIGN(hi, readBound(hiMembers));
  return ChinesePredictionInterval{lo, hi};
}

}  // namespace

Result<std::vector<ChineseSyllable>, DecodeError> parseSyllables(std::string_view json) {
  return parseArray<ChineseSyllable>(json, "音节 JSON", [](const Members& members) -> Result<ChineseSyllable, DecodeError> {
    TOLV_TRY_ASSIGN(text, members.text("w"));
    TOLV_TRY_ASSIGN(score, members.number("s"));
    TOLV_TRY_ASSIGN(start, members.integer("start"));
    TOLV_TRY_ASSIGN(end, members.integer("end"));
    return ChineseSyllable{std::move(text), score, start, end};
  });
}

Result<std::vector<ChinesePredictionMetadata>, DecodeError> parsePredictionMetadata(std::string_view json) {
  return parseArray<ChinesePredictionMetadata>(
      json, "预测元数据 JSON", [](const Members& members) -> Result<ChinesePredictionMetadata, DecodeError> {
        TOLV_TRY_ASSIGN(word, members.text("w"));
        TOLV_TRY_ASSIGN(probability, readInterval(members, "probability"));
        TOLV_TRY_ASSIGN(utility, readInterval(members, "utility"));
        TOLV_TRY_ASSIGN(marginalGain, readInterval(members, "marginal_gain"));
        return ChinesePredictionMetadata{std::move(word), probability, utility, marginalGain};
      });
}

}  // namespace tolv::core::ChineseQueryJson
