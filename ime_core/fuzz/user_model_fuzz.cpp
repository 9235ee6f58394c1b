// Fuzz target of the user-model snapshot and the choice model inside it.
// The first byte picks the language; the rest is a snapshot text. A text
// that decodes must validate, import, and give a model whose own snapshot
// decodes to the same values; a choice model read from JSON must write a
// text that reads back equal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "text/json/json_parse.h"
#include "user/choice_model/choice_model.h"
#include "user/user_model/user_model.h"

namespace {

using namespace ime;
using user_model::UserModel;

const UserModel& bare(std::size_t language) {
  static const UserModel models[] = {
      UserModel::create("zh", std::nullopt, std::nullopt, false, false).value(),
      UserModel::create("mn_cyrl", std::nullopt, std::nullopt, false, false).value(),
  };
  return models[language % 2];
}

void check_choice_model(std::string_view text) {
  const auto value = json::parse(text);
  if (!value) return;
  const auto model = choice_model::ChoiceModel::from_json(*value);
  if (!model) return;
  const std::string written = model->to_json();
  const auto reread = json::parse(written);
  FUZZ_REQUIRE(reread.has_value());
  const auto again = choice_model::ChoiceModel::from_json(*reread);
  FUZZ_REQUIRE(again.ok() && *again == *model && again->to_json() == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const UserModel& model = bare(data[0]);
  const std::string_view text = tolv::fuzz::text_of(data + 1, size - 1);
  check_choice_model(text);

  const auto decoded = model.decode_snapshot(text);
  const std::string lang = data[0] % 2 == 0 ? "zh" : "mn_cyrl";
  FUZZ_REQUIRE(UserModel::validate_snapshot(lang, text).ok() == decoded.ok());
  if (!decoded) return 0;
  const std::string own = decoded->snapshot_json();
  const auto again = model.decode_snapshot(own);
  FUZZ_REQUIRE(again.ok() && again->same_published_values(*decoded));
  FUZZ_REQUIRE(model.import_candidate(text, false).ok());
  const auto merged = model.import_candidate(text, true);
  if (merged) {
    const auto merged_again = model.decode_snapshot(merged->snapshot_json());
    FUZZ_REQUIRE(merged_again.ok() && merged_again->same_published_values(*merged));
  }
  return 0;
}
