// Fuzz target of the inline mix's request reader and planner over the compiled
// tables. Besides not crashing, a request that is read gives a plan that the
// host can apply: rows in ascending index order, each index within the list
// of its moment, at most one removal inside the request's words; a refusal
// carries the request prefix.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/inline_mix/plan.h"
#include "engine/inline_mix/request.h"
#include "fuzz_file.h"

namespace {

using ime::fuzz::require;
using namespace ime::inline_mix;

void check_plan(const Request& request, std::string_view text) {
  const auto plan = nlohmann::json::parse(text, nullptr, false);
  require(!plan.is_discarded() && plan.is_object() && plan.size() == 2);
  const auto& rows = plan.at("rows");
  const auto& remove = plan.at("remove");
  require(remove.size() <= 1);
  std::size_t length = request.words.size();
  for (const auto& index : remove) {
    require(index.get<std::size_t>() < request.words.size());
    --length;
  }
  long previous = -1;
  std::size_t english = 0;
  for (const auto& row : rows) {
    const auto index = row.at("index").get<long>();
    require(index > previous && static_cast<std::size_t>(index) <= length);
    const std::string kind = row.at("kind");
    english += kind == "english" ? 1 : 0;
    require(kind == "english" || kind == "emoji");
    require(!row.at("text").get<std::string>().empty());
    previous = index;
    ++length;
  }
  require(english <= 1 && rows.size() <= 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto planned = plan_json(text);
  const auto request = read_request(text);
  require(planned.ok() == request.ok());
  if (planned) {
    check_plan(*request, *planned);
  } else {
    require(planned.error().message.starts_with("inline mix request: "));
  }
  return 0;
}
