/*
 * Turns a published model into snapshot JSON and back. Writing produces version 2; decoding takes
 * versions 1 and 2, checks the text field by field, and builds a new PublishedModel only after the
 * checks have passed, so a failure leaves the handle as it was. What the text does not carry
 * (attachment, flags, block list) comes from the decoding handle. The count total, the choice
 * words and, for version 1, the choice model are worked out again from the decoded fields.
 * Validation and restoring both go through the same decoder.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <unordered_set>

#include "text/json/json_dump.h"
#include "text/json/json_parse.h"
#include "user/user_model/user_model.h"

namespace ime::user_model {
namespace {

using json::is_count;
using json::Members;
using json::ObjExt;
using json::Value;

// The writing time in whole UTC seconds; a clock before 1970 writes 1970.
std::string utc_time_text() {
  using namespace std::chrono;
  // Clamping to 0 also keeps the division and remainders below nonnegative. For example, 90061
  // seconds give day 1 and 3661 seconds within it, written as 1970-01-02 01:01:01.
  const auto seconds = std::max<std::int64_t>(
      0, duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch()).count());
  const sys_days day{days{seconds / 86400}};
  const year_month_day date{day};
  const std::int64_t in_day = seconds % 86400;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(in_day / 3600), static_cast<int>(in_day / 60 % 60),
                static_cast<int>(in_day % 60));
  return text;
}

Error count_message(std::string_view name) {
  return fail(std::string(name) + " must be a finite nonnegative number");
}
Error object_message(std::string_view name) { return fail(std::string(name) + " must be an object"); }

// Exactly the required keys, some of the optional ones, nothing twice.
bool schema_matches(const Members& members, std::initializer_list<std::string_view> required,
                    std::initializer_list<std::string_view> optional) {
  // Because a repeated key returns false at once, required_seen counts distinct keys, and matching
  // the size of the required list at the end means none is missing. The views in the set point
  // into the members, which outlive the call.
  std::unordered_set<std::string_view> seen;
  std::size_t required_seen = 0;
  for (const auto& member : members) {
    if (!seen.insert(member.key).second) return false;
    bool known = false;
    for (const auto key : required) {
      if (key == member.key) {
        known = true;
        ++required_seen;
      }
    }
    for (const auto key : optional) known = known || key == member.key;
    if (!known) return false;
  }
  return required_seen == required.size();
}

// The name serves only the error message. The table loses the document's order, which is why
// decode_snapshot goes back to the JSON members when it sums the counts.
Result<std::unordered_map<std::string, double>> count_map(const Value& value, std::string_view name) {
  if (!value.is_object()) return object_message(name);
  std::unordered_map<std::string, double> counts;
  for (const auto& [key, count] : value.as_object()) {
    if (!is_count(count)) return count_message(name);
    counts.emplace(key, count.as_number());
  }
  return counts;
}

// Writes each word as its text mapped to {"c": {reading: count}, "t": time}, the row shape
// ZhUserWords::from_json requires. Words and readings go out in list order, and decoding appends
// them in document order, so word indexes survive the round trip.
void dump_zh_words(std::string& out, const ZhUserWords& words) {
  out += '{';
  bool first_word = true;
  for (const ZhUserWord& word : words.entries()) {
    if (!first_word) out += ", ";
    first_word = false;
    out += json::dump_str(word.text) + ": {\"c\": {";
    bool first_code = true;
    for (const auto& [reading, count] : word.codes) {
      if (!first_code) out += ", ";
      first_code = false;
      out += json::dump_str(reading) + ": " + json::dump_num(count);
    }
    out += "}, \"t\": " + json::dump_num(word.time) + "}";
  }
  out += '}';
}

}  // namespace

// The text includes the current second, so two snapshots of an unchanged model can differ;
// same_published_values compares models without it. The key names and the version must stay in
// step with the schema lists in decode_snapshot, which refuses unknown keys.
std::string UserModel::snapshot_json() const {
  const PublishedModel& model = *model_;
  std::string out = "{\"v\": 2, \"lang\": " + json::dump_str(model.lang);
  out += ", \"ts\": " + json::dump_str(utc_time_text());
  out += ", \"n\": " + json::dump_num(model.n);
  out += ", \"uni\": ";
  json::dump_num_map(out, model.uni);
  out += ", \"bi\": ";
  json::dump_num_map(out, model.personal_pairs.flat());
  out += ", \"display\": ";
  json::dump_str_map(out, model.display);
  out += ", \"zw\": ";
  dump_zh_words(out, model.zh_words);
  out += ", \"choice\": " + model.choice.to_json() + "}";
  return out;
}

Result<UserModel> UserModel::decode_snapshot(std::string_view text) const {
  const std::optional<Value> document = json::parse(text);
  if (!document) return fail("invalid model JSON");
  if (!document->is_object()) return object_message("model");
  const Members& members = document->as_object();

  // Version and language are looked up before the schema check, so they need their own null tests
  // and give more specific messages than a general schema failure.
  const Value* version = ObjExt::field(members, "v");
  if (version == nullptr) return fail("missing model field v");
  if (!version->is_number()) return fail("model version must be numeric");
  // The number is compared exactly: 1.0 and 2.0 pass, 1.5 does not.
  if (version->as_number() != 1 && version->as_number() != 2) return fail("unsupported model version");
  const bool legacy = version->as_number() == 1;

  const Value* lang = ObjExt::field(members, "lang");
  if (lang == nullptr) return fail("missing model field lang");
  if (!lang->is_string() || lang->as_string() != model_->lang) return fail("model language mismatch");

  // Version 1 may lack a display table and must not carry a choice field; version 2 needs both.
  // Once this check passes, the required fields are known to be present exactly once, so the
  // lookups of n, uni, bi and choice below are dereferenced without a null test.
  const bool schema =
      legacy ? schema_matches(members, {"v", "lang", "n", "uni", "bi"}, {"ts", "display", "zw"})
             : schema_matches(members, {"v", "lang", "n", "uni", "bi", "display", "choice"}, {"ts", "zw"});
  if (!schema) return fail("model schema fields differ or repeat");

  if (const Value* ts = ObjExt::field(members, "ts"); ts != nullptr && !ts->is_string())
    return fail("model timestamp must be a string");

  const Value& n = *ObjExt::field(members, "n");
  if (!is_count(n)) return count_message("n");

  IME_TRY_ASSIGN(uni, count_map(*ObjExt::field(members, "uni"), "uni"));
  IME_TRY_ASSIGN(bi, count_map(*ObjExt::field(members, "bi"), "bi"));

  // Summed in document order, so the total does not depend on the table.
  double mass = 0;
  // The casts to number rely on count_map having accepted each member already. Finite counts can
  // still overflow together: two counts of 1e308 add up to infinity, which would turn every score
  // divided by the total into 0 or NaN.
  for (const auto& member : ObjExt::field(members, "uni")->as_object()) mass += member.value.as_number();
  if (!std::isfinite(mass)) return fail("model count total is not finite");

  std::unordered_map<std::string, std::string> display;
  if (const Value* value = ObjExt::field(members, "display")) {
    if (!value->is_object()) return object_message("display");
    for (const auto& [key, form] : value->as_object()) {
      if (!form.is_string()) return fail("display value must be a string");
      display.emplace(key, form.as_string());
    }
  }

  ZhUserWords zh_words;
  // The field is optional in both versions; without it the word list stays empty, and a version 1
  // choice model is then derived from an empty list.
  if (const Value* value = ObjExt::field(members, "zw")) {
    IME_TRY_ASSIGN(words, ZhUserWords::from_json(*value));
    zh_words = std::move(words);
  }

  choice_model::ChoiceModel choice;
  // This reads the entries of zh_words, so it has to run before the list is moved into the decoded
  // model.
  if (legacy) {
    choice = choice_model::ChoiceModel::from_legacy(zh_words.entries());
  } else {
    IME_TRY_ASSIGN(decoded, choice_model::ChoiceModel::from_json(*ObjExt::field(members, "choice")));
    choice = std::move(decoded);
  }

  // From here on nothing can be refused. The settings are copied from the decoding handle's model,
  // which is only read, and the parsed parts are moved in.
  auto decoded = std::make_shared<PublishedModel>();
  decoded->lang = model_->lang;
  decoded->attachment = model_->attachment;
  decoded->incognito = model_->incognito;
  decoded->fold_case = model_->fold_case;
  decoded->block_list = model_->block_list;
  decoded->uni = std::move(uni);
  decoded->personal_pairs = PersonalPairs::from_flat(std::move(bi));
  decoded->display = std::move(display);
  decoded->zh_words = std::move(zh_words);
  // The registered readings are read out of choice here, so this line must stay ahead of the move
  // of choice on the next one.
  decoded->choice_words = ZhUserWords::from_reading_support(choice.registered_readings);
  decoded->choice = std::move(choice);
  decoded->n = n.as_number();
  decoded->mass = mass;
  return UserModel(std::move(decoded));
}

Status UserModel::validate_snapshot(const std::string& lang, std::string_view text) {
  // Without a model path, create returns before it reads or decodes a file, so this call does not
  // loop back into decoding. The bounds of learning are not applied: an oversized but well-formed
  // model passes.
  IME_TRY_ASSIGN(bare, create(lang, std::nullopt, std::nullopt, false, false));
  IME_TRY(bare.decode_snapshot(text));
  return {};
}

// Decoding finishes before the handle is assigned, and other handles on the old model keep it. The
// error message is dropped, and unlike create this does not cut the model to learning's bounds.
bool UserModel::restore_snapshot_exact(std::string_view text) {
  auto decoded = decode_snapshot(text);
  if (!decoded) return false;
  *this = std::move(decoded).value();
  return true;
}

}  // namespace ime::user_model
