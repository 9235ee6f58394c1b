#include "user/choice_model/choice_model.h"

#include <charconv>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "text/json/json_dump.h"

namespace ime::choice_model {
namespace {

using signed_choice::ActorRecord;
using signed_choice::Dyadic;
using signed_choice::Feature;
using json::Members;
using json::ObjExt;
using json::Value;

Status valid_text(std::string_view text) {
  if (text.empty() || text.find('\0') != std::string_view::npos) return fail("empty or NUL choice text");
  return {};
}

Result<const Members*> object(const Value& value) {
  if (!value.is_object()) return fail("choice object required");
  return &value.as_object();
}

Result<const Value*> field(const Members& members, std::string_view key) {
  const Value* value = ObjExt::field(members, key);
  if (value == nullptr) return fail("missing choice field " + std::string(key));
  return value;
}

Result<std::string> string(const Members& members, std::string_view key) {
  auto value = field(members, key);
  if (!value) return value.take_error();
  if (!(*value)->is_string()) return fail("choice field " + std::string(key) + " must be string");
  return (*value)->as_string();
}

Status keys(const Members& members, std::initializer_list<std::string_view> required) {
  bool same = members.size() == required.size();
  std::unordered_set<std::string_view> seen;
  for (const auto& member : members) {
    if (!seen.insert(member.key).second) same = false;
    bool known = false;
    for (const auto key : required) known = known || key == member.key;
    same = same && known;
  }
  if (!same) return fail("choice schema fields differ or repeat");
  return {};
}

Result<std::uint64_t> read_unsigned(const std::string& text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || digits.front() == '-' || error != std::errc{} ||
      end != digits.data() + digits.size()) {
    return fail("invalid choice revision");
  }
  if (std::to_string(value) != text) return fail("noncanonical choice revision");
  return value;
}

Result<std::uint64_t> read_unsigned_field(const Members& members, std::string_view key) {
  auto text = string(members, key);
  if (!text) return text.take_error();
  return read_unsigned(*text);
}

Result<std::int32_t> read_exponent(const std::string& text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  std::int64_t magnitude = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (digits.empty() || digits.front() == '-' || digits.front() == '+' || error != std::errc{} ||
      end != digits.data() + digits.size() || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return fail("invalid choice exponent");
  }
  if (std::to_string(value) != text) return fail("noncanonical choice exponent");
  return static_cast<std::int32_t>(value);
}

Result<Dyadic> dyadic(const Value& value) {
  auto members = object(value);
  if (!members) return members.take_error();
  if (auto status = keys(**members, {"coefficient", "exponent"}); !status) return status.take_error();
  auto exponent_text = string(**members, "exponent");
  if (!exponent_text) return exponent_text.take_error();
  auto exponent = read_exponent(*exponent_text);
  if (!exponent) return exponent.take_error();
  auto coefficient = string(**members, "coefficient");
  if (!coefficient) return coefficient.take_error();
  auto number = Dyadic::from_canonical_parts(*coefficient, *exponent);
  if (!number) return fail(number.error().message());
  return std::move(number).value();
}

Result<std::set<std::string>> support_set(const Value& value) {
  auto members = object(value);
  if (!members) return members.take_error();
  std::set<std::string> elements;
  for (const auto& member : **members) {
    if (auto status = valid_text(member.key); !status) return status.take_error();
    if (!member.value.is_number() || member.value.as_number() != 1.0)
      return fail("invalid choice support entry");
    if (!elements.insert(member.key).second) return fail("invalid choice support entry");
  }
  return elements;
}

Result<ActorRecord> actor(const std::string& writer, const Value& value) {
  if (auto status = valid_text(writer); !status) return status.take_error();
  auto members = object(value);
  if (!members) return members.take_error();
  if (auto status = keys(**members, {"revision", "words", "pairs"}); !status) return status.take_error();
  ActorRecord record{writer, 0, {}};
  auto revision = read_unsigned_field(**members, "revision");
  if (!revision) return revision.take_error();
  record.revision = *revision;

  auto words_value = field(**members, "words");
  if (!words_value) return words_value.take_error();
  auto words = object(**words_value);
  if (!words) return words.take_error();
  for (const auto& member : **words) {
    if (auto status = valid_text(member.key); !status) return status.take_error();
    auto contribution = dyadic(member.value);
    if (!contribution) return contribution.take_error();
    if (!record.parameters.emplace(Feature::word(member.key), std::move(*contribution)).second) {
      return fail("duplicate choice word");
    }
  }

  auto pairs_value = field(**members, "pairs");
  if (!pairs_value) return pairs_value.take_error();
  auto pairs = object(**pairs_value);
  if (!pairs) return pairs.take_error();
  for (const auto& row : **pairs) {
    if (auto status = valid_text(row.key); !status) return status.take_error();
    auto entries = object(row.value);
    if (!entries) return entries.take_error();
    if ((*entries)->empty()) return fail("empty sparse choice pair row");
    for (const auto& entry : **entries) {
      if (auto status = valid_text(entry.key); !status) return status.take_error();
      auto contribution = dyadic(entry.value);
      if (!contribution) return contribution.take_error();
      if (!record.parameters.emplace(Feature::pair(row.key, entry.key), std::move(*contribution)).second) {
        return fail("duplicate choice pair");
      }
    }
  }
  return record;
}

}  // namespace

Result<ChoiceModel> ChoiceModel::from_json(const Value& value) {
  auto members = object(value);
  if (!members) return members.take_error();
  const Members& top = **members;
  if (auto status = keys(top, {"featureContract", "modelRevision", "actors", "registeredReadings",
                               "rejectedCandidates", "lastCommit"});
      !status) {
    return status.take_error();
  }
  auto contract = string(top, "featureContract");
  if (!contract) return contract.take_error();
  if (*contract != kFeatureContract) return fail("unsupported choice feature contract");

  ChoiceModel model;
  auto revision = read_unsigned_field(top, "modelRevision");
  if (!revision) return revision.take_error();
  model.model_revision = *revision;

  auto actors_value = field(top, "actors");
  if (!actors_value) return actors_value.take_error();
  auto actors = object(**actors_value);
  if (!actors) return actors.take_error();
  std::vector<ActorRecord> records;
  for (const auto& member : **actors) {
    auto record = actor(member.key, member.value);
    if (!record) return record.take_error();
    records.push_back(std::move(*record));
  }
  auto state = signed_choice::SignedChoiceState::from_records(std::move(records));
  if (!state) return fail(state.error().message());
  model.signed_state = std::move(state).value();

  auto readings_value = field(top, "registeredReadings");
  if (!readings_value) return readings_value.take_error();
  auto readings = object(**readings_value);
  if (!readings) return readings.take_error();
  for (const auto& member : **readings) {
    if (auto status = valid_text(member.key); !status) return status.take_error();
    auto set = support_set(member.value);
    if (!set) return set.take_error();
    if (set->empty() || !model.registered_readings.emplace(member.key, std::move(*set)).second) {
      return fail("invalid reading support row");
    }
  }

  auto rejected_value = field(top, "rejectedCandidates");
  if (!rejected_value) return rejected_value.take_error();
  auto rejected = support_set(**rejected_value);
  if (!rejected) return rejected.take_error();
  model.rejected_candidates = std::move(*rejected);

  auto last_value = field(top, "lastCommit");
  if (!last_value) return last_value.take_error();
  if (!(*last_value)->is_null()) {
    auto last = object(**last_value);
    if (!last) return last.take_error();
    if (auto status = keys(**last, {"owner", "sequence"}); !status) return status.take_error();
    auto owner = string(**last, "owner");
    if (!owner) return owner.take_error();
    if (auto status = valid_text(*owner); !status) return status.take_error();
    auto sequence = read_unsigned_field(**last, "sequence");
    if (!sequence) return sequence.take_error();
    if (*sequence == 0) return fail("zero completed sequence");
    model.last_commit = LastCommit{std::move(*owner), *sequence};
  }
  return model;
}

std::string dump_dyadic(const Dyadic& value) {
  const auto parts = value.canonical_parts();
  return "{\"coefficient\":" + json::dump_str(parts.coefficient) +
         ",\"exponent\":" + json::dump_str(std::to_string(parts.exponent)) + "}";
}

void dump_support(const std::set<std::string>& elements, std::string& out) {
  out += '{';
  bool first = true;
  for (const auto& element : elements) {
    if (!first) out += ',';
    first = false;
    out += json::dump_str(element);
    out += ":1";
  }
  out += '}';
}

std::string ChoiceModel::to_json() const {
  using json::dump_str;
  std::string out = "{\"featureContract\":";
  out += dump_str(kFeatureContract);
  out += ",\"modelRevision\":" + dump_str(std::to_string(model_revision));
  out += ",\"actors\":{";
  bool first_actor = true;
  for (const auto& [writer, record] : signed_state.actors()) {
    if (!first_actor) out += ',';
    first_actor = false;
    out += dump_str(writer) + ":{\"revision\":" + dump_str(std::to_string(record.revision)) + ",\"words\":{";
    bool first = true;
    auto parameter = record.parameters.begin();
    for (; parameter != record.parameters.end() && parameter->first.kind == Feature::Kind::Word;
         ++parameter) {
      if (!first) out += ',';
      first = false;
      out += dump_str(parameter->first.first) + ":" + dump_dyadic(parameter->second);
    }
    out += "},\"pairs\":{";
    // Pair features follow the words, grouped by previous word.
    const std::string* open_row = nullptr;
    for (; parameter != record.parameters.end(); ++parameter) {
      const Feature& feature = parameter->first;
      if (open_row == nullptr || *open_row != feature.first) {
        if (open_row != nullptr) out += "},";
        out += dump_str(feature.first) + ":{";
        open_row = &feature.first;
      } else {
        out += ',';
      }
      out += dump_str(feature.second) + ":" + dump_dyadic(parameter->second);
    }
    if (open_row != nullptr) out += '}';
    out += "}}";
  }
  out += "},\"registeredReadings\":{";
  bool first_word = true;
  for (const auto& [word, readings] : registered_readings) {
    if (!first_word) out += ',';
    first_word = false;
    out += dump_str(word) + ":";
    dump_support(readings, out);
  }
  out += "},\"rejectedCandidates\":";
  dump_support(rejected_candidates, out);
  out += ",\"lastCommit\":";
  if (last_commit) {
    out += "{\"owner\":" + dump_str(last_commit->owner) +
           ",\"sequence\":" + dump_str(std::to_string(last_commit->sequence)) + "}";
  } else {
    out += "null";
  }
  out += '}';
  return out;
}

Result<bool> ChoiceModel::merge_from(const ChoiceModel& other) {
  ChoiceModel merged = *this;
  auto writers = merged.signed_state.merge_records(other.signed_state);
  if (!writers) return fail(writers.error().message());
  for (const auto& [word, readings] : other.registered_readings) {
    merged.registered_readings[word].insert(readings.begin(), readings.end());
  }
  merged.rejected_candidates.insert(other.rejected_candidates.begin(), other.rejected_candidates.end());
  if (merged == *this) return false;
  *this = std::move(merged);
  return true;
}

}  // namespace ime::choice_model
