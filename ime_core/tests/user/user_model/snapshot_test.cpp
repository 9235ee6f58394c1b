/*
 * Checks the JSON form of a user model in both directions. A model with data in its tables is
 * written and decoded again, while small hand-built documents, changed in one or two places, probe
 * what the decoder accepts and which message it gives on refusal. Decoding starts from an existing
 * model, which lends its settings to the result and is itself left unchanged. The last tests take
 * the same text through real files, by way of create() and read_published_snapshot().
 */
#include <cmath>
#include <ctime>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "user/signed_choice/actor_record.h"
#include "user/user_model/user_model.h"

namespace ime::user_model {
namespace {

namespace fs = std::filesystem;
using signed_choice::ActorRecord;
using signed_choice::Dyadic;
using signed_choice::Feature;

// Serves both as input for the hand-built documents and as the exact text expected from a model
// without choice data, so it has to stay in the writer's canonical form.
const std::string kEmptyChoice =
    R"({"featureContract":"tolv.choice.word-pair.v1","modelRevision":"0","actors":{},)"
    R"("registeredReadings":{},"rejectedCandidates":{},"lastCommit":null})";

// No attachment, no block list, neither incognito nor case folding. The language matters: a
// document for another language is refused.
UserModel bare(const std::string& lang = "zh") {
  auto model = UserModel::create(lang, std::nullopt, std::nullopt, false, false);
  EXPECT_TRUE(model.ok());
  return std::move(model).value();
}

// A model with something in every table the snapshot stores.
UserModel full_model() {
  UserModel handle = bare();
  PublishedModel& model = handle.model_mut();
  // The values are picked to be hard to carry through text: a quote that needs escaping, a
  // fraction without an exact binary form, and a zero with a sign.
  model.uni = {{"\xe4\xbd\xa0", 3}, {"a\"b", 0.1}, {"z", -0.0}};
  // Has to equal the sum of the counts above, 3 + 0.1 - 0.0, because decoding computes the mass
  // again.
  model.mass = 3.1;
  // "gone" has a display form but no count, and its newline needs escaping.
  model.display = {{"\xe4\xbd\xa0", "\xe4\xbd\xa0"}, {"a\"b", "A\"B"}, {"gone", "Gone\n"}};
  // "odd" has no separator, so it lives in the flat view without a row.
  model.personal_pairs = PersonalPairs::from_flat({{pair_key("\xe4\xbd\xa0", "z"), 2.5}, {"odd", 1}});
  // One word gets two readings at different times, so its row has to carry two counts and a single
  // time.
  model.zh_words.add("\xe4\xbd\xa0", "ni", 2, 17.5);
  model.zh_words.add("\xe4\xbd\xa0", "ni3", 1, 18);
  model.zh_words.add("\xe5\xa5\xbd", "hao", 1e16, 1);
  model.n = 1234.5;
  ActorRecord writer{"device", 2, {}};
  // Both weights, 0.75 and -2, are exact in binary, so they convert without rounding.
  writer.parameters[Feature::word("\xe4\xbd\xa0")] = Dyadic::from_f64(0.75);
  writer.parameters[Feature::pair("\xe4\xbd\xa0", "z")] = Dyadic::from_f64(-2);
  model.choice.signed_state = *signed_choice::SignedChoiceState::from_records({writer});
  model.choice.registered_readings["\xe4\xbd\xa0\xe5\xa5\xbd"] = {"ni'hao"};
  model.choice.rejected_candidates = {"x"};
  model.choice.model_revision = 41;
  model.choice.last_commit = choice_model::LastCommit{"device", 9};
  return handle;
}

TEST(UserModelSnapshot, WrittenAndReadBackGivesTheSamePublishedValues) {
  const UserModel model = full_model();
  const std::string text = model.snapshot_json();
  auto decoded = model.decode_snapshot(text);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_TRUE(decoded->same_published_values(model));
  // Checked on its own because same_published_values ignores the mass.
  EXPECT_DOUBLE_EQ(decoded->model().mass, 3.1);
  // Needs signbit, since -0.0 == 0.0 holds and a plain comparison would miss a lost sign.
  EXPECT_TRUE(std::signbit(decoded->model().uni.at("z")));
  EXPECT_EQ(decoded->model().zh_words.entries(), model.model().zh_words.entries());
  // The snapshot has no member for choice_words; decoding rebuilds the list from the registered
  // readings inside the choice member.
  ASSERT_EQ(decoded->model().choice_words.entries().size(), 1u);
  EXPECT_EQ(decoded->model().choice_words.entries()[0].text, "\xe4\xbd\xa0\xe5\xa5\xbd");
  ASSERT_NE(decoded->model().personal_pairs.exact_row("\xe4\xbd\xa0"), nullptr);
  EXPECT_EQ(decoded->model().personal_pairs.flat().at("odd"), 1);  // kept flat, never in a row
  // The choice member is the choice model's canonical text, byte for byte.
  EXPECT_NE(text.find(", \"choice\": " + model.model().choice.to_json() + "}"), std::string::npos);
  EXPECT_EQ(decoded->model().choice.to_json(), model.model().choice.to_json());
}

TEST(UserModelSnapshot, WritesOneLineInTheFixedMemberOrder) {
  UserModel handle = bare("en");
  PublishedModel& model = handle.model_mut();
  // Large enough to show the number format: in uni a whole count is written without a fraction or
  // exponent, while n and the zw numbers below keep their ".0".
  model.uni = {{"a", 1e16}};
  model.display = {{"a", "A"}};
  model.personal_pairs = PersonalPairs::from_flat({{pair_key("a", "b"), 0.5}});
  model.zh_words.add("w", "r", 1000, 2);
  model.n = 5;
  const std::string text = handle.snapshot_json();
  const std::regex form(
      R"re(\{"v": 2, "lang": "en", "ts": "(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)", "n": 5\.0, "uni": \{"a": 10000000000000000\}, )re"
      R"re("bi": \{"a\\u001fb": 0\.5\}, "display": \{"a": "A"\}, "zw": \{"w": \{"c": \{"r": 1000\.0\}, "t": 2\.0\}\}, )re"
      R"re("choice": (.*)\})re");
  std::smatch match;
  // regex_match has to consume the whole text, so a trailing newline or an additional member would
  // fail.
  ASSERT_TRUE(std::regex_match(text, match, form)) << text;
  EXPECT_EQ(match[7].str(), kEmptyChoice);
  std::tm written{};
  // std::tm counts years from 1900 and months from 0, hence the two subtractions.
  written.tm_year = std::stoi(match[1]) - 1900;
  written.tm_mon = std::stoi(match[2]) - 1;
  written.tm_mday = std::stoi(match[3]);
  written.tm_hour = std::stoi(match[4]);
  written.tm_min = std::stoi(match[5]);
  written.tm_sec = std::stoi(match[6]);
  // timegm reads the fields as UTC, so a timestamp in local time would be off by the zone's
  // offset. Five seconds allow for a slow run.
  EXPECT_LE(std::abs(::timegm(&written) - std::time(nullptr)), 5);
}

// The value is raw JSON text, so a string value brings its own quotes: "\"zh\"", not "zh".
struct Member {
  std::string key;
  std::string value;
};

// Joins the members in the order given and checks nothing, which is what allows malformed
// documents to be built.
std::string document(const std::vector<Member>& members) {
  std::string out = "{";
  // Until the first member is in, out is just "{" with size 1, so no comma goes before it.
  for (const auto& [key, value] : members) out += (out.size() > 1 ? "," : "") + ("\"" + key + "\":" + value);
  return out + "}";
}

// A small document the decoder accepts. It leaves out ts and zw, which are optional; display and
// choice are required in version 2.
std::vector<Member> version2() {
  return {{"v", "2"},        {"lang", "\"zh\""},      {"n", "0"}, {"uni", "{}"}, {"bi", "{}"},
          {"display", "{}"}, {"choice", kEmptyChoice}};
}
// Version 1 needs neither display nor choice, and refuses a choice member.
std::vector<Member> version1() {
  return {{"v", "1"}, {"lang", "\"zh\""}, {"n", "0"}, {"uni", "{}"}, {"bi", "{}"}};
}

// Takes the members by value, so the caller's list is untouched. A known key keeps its position
// and gets the new value; an unknown one is appended.
std::vector<Member> with(std::vector<Member> members, const std::string& key, const std::string& value) {
  for (auto& member : members) {
    if (member.key == key) {
      member.value = value;
      return members;
    }
  }
  members.push_back({key, value});
  return members;
}

// A key that is not there leaves the list as it was.
std::vector<Member> without(std::vector<Member> members, const std::string& key) {
  std::erase_if(members, [&](const Member& member) { return member.key == key; });
  return members;
}

TEST(UserModelSnapshot, RejectsEachMalformedDocumentWithItsMessageAndKeepsTheModel) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  // A valid row, so that in the cases using it the word alone is at fault.
  const std::string row = R"({"c":{"ni":1},"t":0})";
  // Two cases carry two faults and fix the order of checks: an unsupported version is reported
  // before a missing language, and a wrong set of members before a negative count. 1e400 is beyond
  // the range of a double and already fails as JSON. 1e308 is finite, but two of them sum to
  // 2e308, above the largest double of about 1.8e308, so the total is refused and not a single
  // count.
  const Case cases[] = {
      {"not JSON", "{", "invalid model JSON"},
      {"huge number", document(with(version2(), "n", "1e400")), "invalid model JSON"},
      {"not an object", "\"x\"", "model must be an object"},
      {"no version", document(without(version2(), "v")), "missing model field v"},
      {"version as string", document(with(version2(), "v", "\"2\"")), "model version must be numeric"},
      {"version 3", document(with(version2(), "v", "3")), "unsupported model version"},
      {"version before language", document(without(with(version2(), "v", "3"), "lang")),
       "unsupported model version"},
      {"no language", document(without(version2(), "lang")), "missing model field lang"},
      {"other language", document(with(version2(), "lang", "\"mn_cyrl\"")), "model language mismatch"},
      {"language as number", document(with(version2(), "lang", "1")), "model language mismatch"},
      {"version 1 with choice", document(with(version1(), "choice", kEmptyChoice)),
       "model schema fields differ or repeat"},
      {"version 2 without display", document(without(version2(), "display")),
       "model schema fields differ or repeat"},
      {"version 2 without choice", document(without(version2(), "choice")),
       "model schema fields differ or repeat"},
      {"unknown key", document(with(version2(), "extra", "1")), "model schema fields differ or repeat"},
      {"schema before counts", document(with(with(version2(), "n", "-1"), "extra", "1")),
       "model schema fields differ or repeat"},
      {"timestamp as number", document(with(version2(), "ts", "1")), "model timestamp must be a string"},
      {"negative total", document(with(version2(), "n", "-1")), "n must be a finite nonnegative number"},
      {"total as string", document(with(version2(), "n", "\"1\"")), "n must be a finite nonnegative number"},
      {"words not an object", document(with(version2(), "uni", "1")), "uni must be an object"},
      {"negative word count", document(with(version2(), "uni", R"({"a":-1})")),
       "uni must be a finite nonnegative number"},
      {"word count as text", document(with(version2(), "uni", R"({"a":"1"})")),
       "uni must be a finite nonnegative number"},
      {"pairs not an object", document(with(version2(), "bi", "null")), "bi must be an object"},
      {"negative pair count", document(with(version2(), "bi", "{\"a\\u001fb\":-0.5}")),
       "bi must be a finite nonnegative number"},
      {"word total overflows", document(with(version2(), "uni", R"({"a":1e308,"b":1e308})")),
       "model count total is not finite"},
      {"display not an object", document(with(version2(), "display", "true")), "display must be an object"},
      {"display value number", document(with(version2(), "display", R"({"a":1})")),
       "display value must be a string"},
      {"zw not an object", document(with(version2(), "zw", "1")), "zw must be an object"},
      {"zw empty word", document(with(version2(), "zw", "{\"\":" + row + "}")),
       "zw word must be nonempty and contain no NUL"},
      {"zw NUL word", document(with(version2(), "zw", "{\"a\\u0000\":" + row + "}")),
       "zw word must be nonempty and contain no NUL"},
      {"zw row not an object", document(with(version2(), "zw", R"({"a":1})")), "zw row must be an object"},
      {"zw row extra key", document(with(version2(), "zw", R"({"a":{"c":{},"t":0,"x":1}})")),
       "model schema fields differ or repeat"},
      {"zw row without time", document(with(version2(), "zw", R"({"a":{"c":{}}})")),
       "model schema fields differ or repeat"},
      {"zw negative time", document(with(version2(), "zw", R"({"a":{"c":{},"t":-1}})")),
       "zw timestamp must be a finite nonnegative number"},
      {"zw codes not an object", document(with(version2(), "zw", R"({"a":{"t":0,"c":"ni"}})")),
       "zw codes must be an object"},
      {"zw empty reading", document(with(version2(), "zw", R"({"a":{"c":{"":1},"t":0}})")),
       "zw reading must be nonempty and contain no NUL"},
      {"zw negative count", document(with(version2(), "zw", R"({"a":{"c":{"ni":-1},"t":0}})")),
       "zw count must be a finite nonnegative number"},
      {"zw count total overflows",
       document(with(version2(), "zw", R"({"a":{"c":{"ni":1e308,"hao":1e308},"t":0}})")),
       "zw count total is not finite"},
      {"choice not an object", document(with(version2(), "choice", "1")), "choice object required"},
  };
  // Starts from a full model, so a failed restore that cleared or partly overwrote a table would
  // be noticed.
  UserModel handle = full_model();
  const PublishedModel* before = &handle.model();
  // Shares the model with handle and serves as the reference for the comparison after the loop.
  const UserModel copy = handle;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = handle.decode_snapshot(c.text);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().message, c.message);
    // The three ways in are held to the same verdict. Restoring reports no more than success or
    // failure, so the message is compared for the other two.
    EXPECT_FALSE(handle.restore_snapshot_exact(c.text));
    // The address shows that no new model was installed, not even an equal one.
    EXPECT_EQ(&handle.model(), before);
    auto validated = UserModel::validate_snapshot("zh", c.text);
    ASSERT_FALSE(validated.ok());
    EXPECT_EQ(validated.error().message, c.message);
  }
  EXPECT_TRUE(handle.same_published_values(copy));
}

TEST(UserModelSnapshot, AcceptsTheEdgeFormsOfEachVersion) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The version is compared as a number, so 2.0 passes for 2. Negative zero is not below zero and
  // counts as nonnegative. A timestamp has to be a string, but its content is not read. A zw row
  // may have an empty set of readings.
  const Case cases[] = {
      {"version 2.0", document(with(version2(), "v", "2.0"))},
      {"members in any order", document({{"choice", kEmptyChoice},
                                         {"display", "{}"},
                                         {"bi", "{}"},
                                         {"uni", "{}"},
                                         {"n", "0"},
                                         {"lang", "\"zh\""},
                                         {"v", "2"}})},
      {"negative zero counts", document(with(with(version2(), "n", "-0.0"), "uni", R"({"a":-0})"))},
      {"timestamp not examined", document(with(version2(), "ts", "\"yesterday\""))},
      {"zw word without readings", document(with(version2(), "zw", R"({"a":{"c":{},"t":0}})"))},
      {"version 1 without display", document(version1())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh model for each case, so that one restored document cannot influence the next.
    UserModel handle = bare();
    EXPECT_TRUE(handle.restore_snapshot_exact(c.text));
  }
}

TEST(UserModelSnapshot, VersionOneRegistersTheReadingsOfItsChineseWords) {
  const std::string text =
      document(with(version1(), "zw", R"({"ab":{"c":{"x":1,"y":0},"t":3},"cd":{"c":{},"t":0}})"));
  auto decoded = bare().decode_snapshot(text);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  const PublishedModel& model = decoded->model();
  EXPECT_TRUE(model.display.empty());
  // Both words stay in the Chinese word table, whether or not a reading gets registered.
  EXPECT_EQ(model.zh_words.entries().size(), 2u);
  // Registration takes a positive count: x is in, y with 0 is not, and "cd" has nothing to
  // register.
  EXPECT_EQ(model.choice.registered_readings, (std::map<std::string, std::set<std::string>>{{"ab", {"x"}}}));
  ASSERT_EQ(model.choice_words.entries().size(), 1u);
  // The reading is carried over with a weight of 0, not with its count of 1 from the zw table.
  EXPECT_EQ(model.choice_words.entries()[0].codes, (std::vector<std::pair<std::string, double>>{{"x", 0.0}}));
}

TEST(UserModelSnapshot, DecodedModelKeepsTheSettingsOfTheModelItWasDecodedAgainst) {
  testing::TempDir dir;
  // The temporary stream closes at the end of the statement, so the list is complete on disk
  // before create() reads it.
  std::ofstream(dir / "block.txt") << "b\tblock_word\n";
  // Incognito and case folding are both switched on here, because their defaults elsewhere in
  // these tests would not show whether they were carried over.
  auto model = UserModel::create("zh", dir / "zh_user.json", dir / "block.txt", true, true);
  ASSERT_TRUE(model.ok());
  auto decoded = model->decode_snapshot(document(with(version2(), "uni", R"({"Ab":2})")));
  ASSERT_TRUE(decoded.ok());
  // None of these settings is in the document; they come from the model that decode_snapshot was
  // called on.
  EXPECT_EQ(decoded->model().attachment, dir / "zh_user.json");
  EXPECT_TRUE(decoded->model().incognito);
  EXPECT_TRUE(decoded->model().fold_case);
  EXPECT_TRUE(decoded->model().block_list.block_word.contains("b"));
  EXPECT_EQ(decoded->model().uni.count("Ab"), 1u);  // keys are taken as written
}

TEST(UserModelSnapshot, CreateDecodesAnExistingModelFile) {
  testing::TempDir dir;
  const fs::path file = dir / "zh_user.json";
  const UserModel original = full_model();
  std::ofstream(file) << original.snapshot_json();
  auto opened = UserModel::create("zh", file, std::nullopt, false, false);
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  EXPECT_EQ(opened->model().uni, original.model().uni);
  EXPECT_EQ(opened->model().choice, original.model().choice);

  std::ofstream(file, std::ios::trunc) << document(with(version2(), "v", "3"));
  auto refused = UserModel::create("zh", file, std::nullopt, false, false);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "unsupported model version");

  // The byte 0xff occurs nowhere in UTF-8. The text is no valid JSON either, so the message shows
  // that the encoding is checked first.
  std::ofstream(file, std::ios::trunc) << "{\"v\": \xff}";
  auto not_text = UserModel::create("zh", file, std::nullopt, false, false);
  ASSERT_FALSE(not_text.ok());
  EXPECT_EQ(not_text.error().message, "stream did not contain valid UTF-8");
}

TEST(UserModelSnapshot, ReadsThePublishedFileOfTheAttachment) {
  // Without an attachment there is no file to read, and the call fails instead of giving an empty
  // model.
  EXPECT_EQ(bare().read_published_snapshot().error().message, "read-only model needs an attachment");

  testing::TempDir dir;
  std::ofstream(dir / "block.txt") << "b\tblock_word\n";
  auto model = UserModel::create("zh", dir / "zh_user.json", dir / "block.txt", false, true);
  ASSERT_TRUE(model.ok());
  auto missing = model->read_published_snapshot();
  ASSERT_TRUE(missing.ok()) << missing.error().message;
  // A missing file is not an error: bytes has no value, which tells it apart from a file that was
  // read, and the model has the same values as the handle, here none.
  EXPECT_FALSE(missing->bytes);
  EXPECT_TRUE(missing->model.same_published_values(*model));

  const std::string text = document(with(version2(), "uni", R"({"a":2})"));
  std::ofstream(dir / "zh_user.json") << text;
  auto present = model->read_published_snapshot();
  ASSERT_TRUE(present.ok()) << present.error().message;
  // The bytes are the file's text exactly as stored, not a fresh writing of the decoded model.
  EXPECT_EQ(present->bytes, text);
  EXPECT_EQ(present->model.model().uni.at("a"), 2);
  EXPECT_EQ(present->model.model().attachment, dir / "zh_user.json");

  // 0xc3 opens a two-byte sequence that the file ends without completing.
  std::ofstream(dir / "zh_user.json", std::ios::trunc) << "\xc3";
  EXPECT_EQ(model->read_published_snapshot().error().message, "stream did not contain valid UTF-8");
  fs::remove(dir / "zh_user.json");
  // A directory at the attachment's path exists, so it must not pass for a missing file.
  fs::create_directory(dir / "zh_user.json");
  EXPECT_EQ(model->read_published_snapshot().error().message, "model data is not a regular file");
}

}  // namespace
}  // namespace ime::user_model
