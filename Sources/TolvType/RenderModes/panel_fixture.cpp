/*
 * Turns the JSON text of a fixture file into Fixture values, or into one Chinese sentence about
 * the first thing wrong with it. decodeFixtures parses the text once and walks it in file order,
 * checking an element's fields before it copies them, while the `where` helpers build the position
 * with which such a message begins. The first mismatch returns at once, so a caller gets the whole
 * list or none of it.
 */
#include "TolvType/RenderModes/panel_fixture.h"

#include <nlohmann/json.hpp>

#include "TolvCore/Base/bounded_json.h"
#include "TolvCore/Base/json_integer.h"

namespace tolv::app::PanelRenderer {
namespace {

using Json = nlohmann::json;
using Decoded = core::Result<std::vector<Fixture>, std::string>;

// The string under `key`, or none when it is missing or no string.
const std::string* stringField(const Json& object, const char* key) {
  // The pointer leads into `object` itself, so it is good only while the parsed document lives
  // unchanged.
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// People count from 1, the loops from 0: index 0 is reported as 第 1 项.
std::string where(std::size_t fixture) { return "夹具第 " + std::to_string(fixture + 1) + " 项"; }

std::string where(std::size_t fixture, std::size_t word) {
  return where(fixture) + "的第 " + std::to_string(word + 1) + " 个候选";
}

}  // namespace

Decoded decodeFixtures(std::string_view json) {
  const Json document = core::parseBoundedJson(json);
  // Tested before the array check, because a discarded value is no array either and would be
  // reported as a wrong top level.
  if (document.is_discarded()) return std::string("夹具不是可读的 JSON");
  if (!document.is_array()) return std::string("夹具的顶层不是数组");
  std::vector<Fixture> fixtures;
  fixtures.reserve(document.size());
  for (std::size_t index = 0; index < document.size(); ++index) {
    const Json& element = document[index];
    if (!element.is_object()) return where(index) + "不是对象";
    const auto* input = stringField(element, "input");
    if (input == nullptr) return where(index) + "缺少字符串 \"input\"";
    // The input becomes part of a file name inside the output folder.
    if (input->find_first_of(std::string_view("/\0", 2)) != std::string::npos)
      return where(index) + "的 \"input\" 含有 / 或空字符";
    // An empty array passes, and the fixture then has no candidates.
    const auto list = element.find("candidates");
    if (list == element.end() || !list->is_array()) return where(index) + "缺少数组 \"candidates\"";
    Fixture fixture{*input, {}};
    for (std::size_t position = 0; position < list->size(); ++position) {
      const Json& word = (*list)[position];
      if (!word.is_object()) return where(index, position) + "不是对象";
      const auto* text = stringField(word, "word");
      if (text == nullptr) return where(index, position) + "缺少字符串 \"word\"";
      const auto consumed = word.find("consumed");
      // A missing "consumed" and one that exactInt64 turns down both leave `count` empty, so they
      // share one message.
      const auto count = consumed == word.end() ? std::nullopt : core::exactInt64(*consumed);
      if (!count) return where(index, position) + "缺少整数 \"consumed\"";
      fixture.candidates.push_back({*text, *count});
    }
    fixtures.push_back(std::move(fixture));
  }
  return fixtures;
}

}  // namespace tolv::app::PanelRenderer
