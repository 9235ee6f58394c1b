/*
 * Reads a choice model from a parsed JSON value, writes it back as JSON text, and merges one model
 * into another. Reading is strict: small helpers check kind, field set and number form, and the
 * first mismatch fails the whole read. The reader builds the actor records first and hands them
 * over together to form the signed state, then fills in the readings, rejected candidates and last
 * commit. The writer emits the same fields in a fixed order and in the forms that the helpers
 * demand, so a change to one side needs the matching change on the other.
 */
#include "user/choice_model/choice_model.h"

#include <charconv>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "text/json/json_dump.h"
#include "text/valid_text.h"

namespace ime::choice_model {
namespace {

using signed_choice::ActorRecord;
using signed_choice::Dyadic;
using signed_choice::Feature;
using json::Members;
using json::ObjExt;
using json::Value;

Status valid_choice_text(std::string_view text) {
  if (!valid_text(text)) return fail("empty or NUL choice text");
  return {};
}

// The pointer borrows from value, which must outlive every use of it; the same holds for what
// field returns.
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
  IME_TRY_ASSIGN(value, field(members, key));
  if (!value->is_string()) return fail("choice field " + std::string(key) + " must be string");
  return value->as_string();
}

// Demands exactly the required names, in any order. Equal size, known names and no repeats are
// needed together: for required a and b, the members a, a pass the size and name tests and fail
// only on the repeat.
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

// Revisions travel as decimal strings, which keep all 64 bits, while a JSON number here is a
// double and exact only up to 2^53. Empty text, a minus sign, trailing characters and overflow all
// fail.
Result<std::uint64_t> read_unsigned(const std::string& text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || digits.front() == '-' || error != std::errc{} ||
      end != digits.data() + digits.size()) {
    return fail("invalid choice revision");
  }
  // Only the spelling that std::to_string gives is accepted, so each number has one text form:
  // "007" reads as 7 and is refused, and so is "+7".
  if (std::to_string(value) != text) return fail("noncanonical choice revision");
  return value;
}

Result<std::uint64_t> read_unsigned_field(const Members& members, std::string_view key) {
  IME_TRY_ASSIGN(text, string(members, key));
  return read_unsigned(text);
}

Result<std::int32_t> read_exponent(const std::string& text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // Read in 64 bits and range-checked after the sign is applied, so that "-2147483648" is accepted
  // while "2147483648" is not.
  std::int64_t magnitude = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (digits.empty() || digits.front() == '-' || digits.front() == '+' || error != std::errc{} ||
      end != digits.data() + digits.size() || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return fail("invalid choice exponent");
  }
  // Refuses "+3", "03" and also "-0", which reads as 0 and prints as "0".
  if (std::to_string(value) != text) return fail("noncanonical choice exponent");
  return static_cast<std::int32_t>(value);
}

Result<Dyadic> dyadic(const Value& value) {
  IME_TRY_ASSIGN(members, object(value));
  IME_TRY(keys(*members, {"coefficient", "exponent"}));
  IME_TRY_ASSIGN(exponent_text, string(*members, "exponent"));
  IME_TRY_ASSIGN(exponent, read_exponent(exponent_text));
  IME_TRY_ASSIGN(coefficient, string(*members, "coefficient"));
  IME_TRY_ASSIGN(number, Dyadic::from_canonical_parts(coefficient, exponent));
  return number;
}

// A set is stored as an object whose keys are the elements and whose values are all the number 1,
// as in {"a":1,"b":1}. An empty object gives an empty set; callers that need an element check for
// it themselves.
Result<std::set<std::string>> support_set(const Value& value) {
  IME_TRY_ASSIGN(members, object(value));
  std::set<std::string> elements;
  for (const auto& member : *members) {
    IME_TRY(valid_choice_text(member.key));
    if (!member.value.is_number() || member.value.as_number() != 1.0)
      return fail("invalid choice support entry");
    if (!elements.insert(member.key).second) return fail("invalid choice support entry");
  }
  return elements;
}

// Builds one writer's record; the writer's name is the key in the actors object, not a field of
// the value. Words and pairs go into the same parameters map, told apart by the Feature that keys
// them.
Result<ActorRecord> actor(const std::string& writer, const Value& value) {
  IME_TRY(valid_choice_text(writer));
  IME_TRY_ASSIGN(members, object(value));
  IME_TRY(keys(*members, {"revision", "words", "pairs"}));
  ActorRecord record{writer, 0, {}};
  IME_TRY_ASSIGN(revision, read_unsigned_field(*members, "revision"));
  record.revision = revision;

  IME_TRY_ASSIGN(words_value, field(*members, "words"));
  IME_TRY_ASSIGN(words, object(*words_value));
  for (const auto& member : *words) {
    IME_TRY(valid_choice_text(member.key));
    IME_TRY_ASSIGN(contribution, dyadic(member.value));
    if (!record.parameters.emplace(Feature::word(member.key), std::move(contribution)).second) {
      return fail("duplicate choice word");
    }
  }

  IME_TRY_ASSIGN(pairs_value, field(*members, "pairs"));
  IME_TRY_ASSIGN(pairs, object(*pairs_value));
  for (const auto& row : *pairs) {
    IME_TRY(valid_choice_text(row.key));
    IME_TRY_ASSIGN(entries, object(row.value));
    // to_json opens a row only when it has an entry to write, so an empty row could not be written
    // back.
    if (entries->empty()) return fail("empty sparse choice pair row");
    for (const auto& entry : *entries) {
      IME_TRY(valid_choice_text(entry.key));
      IME_TRY_ASSIGN(contribution, dyadic(entry.value));
      if (!record.parameters.emplace(Feature::pair(row.key, entry.key), std::move(contribution)).second) {
        return fail("duplicate choice pair");
      }
    }
  }
  return record;
}

}  // namespace

Result<ChoiceModel> ChoiceModel::from_json(const Value& value) {
  IME_TRY_ASSIGN(members, object(value));
  const Members& top = *members;
  // Every field must be present, lastCommit included: a model without a last commit holds null
  // there.
  IME_TRY(keys(top, {"featureContract", "modelRevision", "actors", "registeredReadings", "rejectedCandidates",
                     "lastCommit"}));
  IME_TRY_ASSIGN(contract, string(top, "featureContract"));
  // Checked before the other values are read, so data under a different contract is refused rather
  // than interpreted.
  if (contract != kFeatureContract) return fail("unsupported choice feature contract");

  ChoiceModel model;
  IME_TRY_ASSIGN(revision, read_unsigned_field(top, "modelRevision"));
  model.model_revision = revision;

  IME_TRY_ASSIGN(actors_value, field(top, "actors"));
  IME_TRY_ASSIGN(actors, object(*actors_value));
  std::vector<ActorRecord> records;
  for (const auto& member : *actors) {
    IME_TRY_ASSIGN(record, actor(member.key, member.value));
    records.push_back(std::move(record));
  }
  IME_TRY_ASSIGN(state, signed_choice::SignedChoiceState::from_records(std::move(records)));
  model.signed_state = std::move(state);

  IME_TRY_ASSIGN(readings_value, field(top, "registeredReadings"));
  IME_TRY_ASSIGN(readings, object(*readings_value));
  for (const auto& member : *readings) {
    IME_TRY(valid_choice_text(member.key));
    IME_TRY_ASSIGN(set, support_set(member.value));
    // A word must have at least one reading to be listed, whereas the set of rejected candidates
    // below may be empty.
    if (set.empty() || !model.registered_readings.emplace(member.key, std::move(set)).second) {
      return fail("invalid reading support row");
    }
  }

  IME_TRY_ASSIGN(rejected_value, field(top, "rejectedCandidates"));
  IME_TRY_ASSIGN(rejected, support_set(*rejected_value));
  model.rejected_candidates = std::move(rejected);

  IME_TRY_ASSIGN(last_value, field(top, "lastCommit"));
  if (!last_value->is_null()) {
    IME_TRY_ASSIGN(last, object(*last_value));
    IME_TRY(keys(*last, {"owner", "sequence"}));
    IME_TRY_ASSIGN(owner, string(*last, "owner"));
    IME_TRY(valid_choice_text(owner));
    IME_TRY_ASSIGN(sequence, read_unsigned_field(*last, "sequence"));
    // A model without a completed commit says so with null, so a sequence of 0 is refused.
    if (sequence == 0) return fail("zero completed sequence");
    model.last_commit = LastCommit{std::move(owner), sequence};
  }
  return model;
}

// The counterpart of the dyadic reader: both parts are written as strings, and std::to_string
// gives the one exponent spelling that read_exponent accepts.
std::string dump_dyadic(const Dyadic& value) {
  const auto parts = value.canonical_parts();
  return "{\"coefficient\":" + json::dump_str(parts.coefficient) +
         ",\"exponent\":" + json::dump_str(std::to_string(parts.exponent)) + "}";
}

// Writes the form support_set reads. The std::set iterates in sorted order, so equal sets give
// equal text.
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

// Assembles the text by hand, with each string passed through dump_str. Revisions and sequences
// are quoted because the reader requires strings for them.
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
    // Declared outside the loop because the pair loop continues from where the word loop stops.
    // This needs word features to sort ahead of pair features in the map.
    auto parameter = record.parameters.begin();
    for (; parameter != record.parameters.end() && parameter->first.kind == Feature::Kind::kWord;
         ++parameter) {
      if (!first) out += ',';
      first = false;
      out += dump_str(parameter->first.first) + ":" + dump_dyadic(parameter->second);
    }
    out += "},\"pairs\":{";
    // Pair features follow the words, grouped by previous word.
    const std::string* open_row = nullptr;
    // A new row starts when the first word changes: (a,x), (a,y), (b,z) become
    // "a":{"x":..,"y":..},"b":{"z":..}. Entries with the same first word must be adjacent, or a
    // row's key would be written twice and the reader would refuse the text.
    for (; parameter != record.parameters.end(); ++parameter) {
      const Feature& feature = parameter->first;
      if (open_row == nullptr || *open_row != feature.first) {
        if (open_row != nullptr) out += "},";
        out += dump_str(feature.first) + ":{";
        // Points into the map's own key, which stays in place because nothing changes the map
        // here.
        open_row = &feature.first;
      } else {
        out += ',';
      }
      out += dump_str(feature.second) + ":" + dump_dyadic(parameter->second);
    }
    // Closes the last row; with no pairs at all no row was opened and nothing is added.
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

// Gives true when the merge changed this model and false when the other one added nothing.
// Readings and rejected candidates are united, so nothing is removed from them. The model revision
// and last commit are not taken from the other model, and the revision is not raised here.
Result<bool> ChoiceModel::merge_from(const ChoiceModel& other) {
  // Works on a copy, so a failed merge of the signed records leaves this model as it was, and the
  // copy can be compared with the original at the end.
  ChoiceModel merged = *this;
  IME_TRY(merged.signed_state.merge_records(other.signed_state));
  for (const auto& [word, readings] : other.registered_readings) {
    // The index creates the row when the word is new here, which then receives all of the other
    // model's readings.
    merged.registered_readings[word].insert(readings.begin(), readings.end());
  }
  merged.rejected_candidates.insert(other.rejected_candidates.begin(), other.rejected_candidates.end());
  if (merged == *this) return false;
  *this = std::move(merged);
  return true;
}

}  // namespace ime::choice_model
