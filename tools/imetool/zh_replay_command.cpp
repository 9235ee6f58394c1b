// imetool zh-replay LANG|FOLDER|LEXICON KEYS ROW [options]: the receipt of
// one row of the candidate page of Chinese keys, as the page showed it and
// as replaying it under the same engine proves it again, with the program
// that observes it for learning, printed as one JSON object:
// {"row":..,"candidate":..,"shown":..,"replayed":..,"same":..,"observation":..}.
// A receipt the replay refuses ends the command with the refusal's text.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iostream>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "capi/result_json.h"
#include "certified/proof_numeric/bits_hex.h"
#include "certified/proof_numeric/json_text.h"
#include "command.h"
#include "engine/engine/open_engine.h"
#include "engine/realtime_product/analysis_page.h"
#include "language_path.h"
#include "learning/choice_observation/observed_choice.h"
#include "learning/choice_receipt/native_choice_path.h"
#include "text/json/json_dump.h"
#include "zh_layout_name.h"

namespace imetool {
namespace {

using ime::choice_receipt::NativeChoicePath;
using ime::proof_numeric::bits_hex;
using ime::proof_numeric::json_text;

// Analyses the keys into a candidate page, takes the receipt of one row, replays and observes it
// under the same engine, and prints the results side by side in one JSON object. The JSON is put
// together by hand: path_json and observation_json append their fields in a fixed order, with
// json_text for free text and score_json for scores. Printing begins only after the analysis, the
// replay and the observation have all succeeded.
constexpr const char* kUsage =
    "zh-replay LANG|FOLDER|LEXICON KEYS ROW [--layout full|t9|14] [--count N] [--context TEXT]... "
    "[--traditional] [--characters]   replay the receipt of a page row and print it as JSON";

// The one object of a JSON array of one.
std::string single_object(const std::string& array) { return array.substr(1, array.size() - 2); }

// A score as a number and as the bits that reproduce it.
std::string score_json(const char* name, double value) {
  // For the name "base" this yields the two members "base" and "base_bits", without braces or a
  // leading comma, so the caller has to supply the punctuation around them.
  return std::string("\"") + name + "\":" + ime::json::dump_plain(value) + ",\"" + name + "_bits\":\"" +
         bits_hex(value) + '"';
}

// Writes a receipt as one JSON object. It is used for both the shown and the replayed receipt, so
// the two can be compared field by field in the output.
std::string path_json(const NativeChoicePath& path) {
  std::string out = "{\"origin\":\"";
  out += ime::choice_receipt::origin_name(path.origin);
  out += "\",\"characters_only\":";
  out += path.characters_only ? "true" : "false";
  // identity() is turned into hex digits here, while semantic_identity() is put between the quotes
  // as it is.
  out += ",\"identity\":\"" + ime::to_hex(path.identity()) + '"';
  out += ",\"semantic_identity\":\"" + path.semantic_identity() + '"';
  out += ",\"identity_valid\":";
  out += path.identity_is_valid() ? "true" : "false";
  out += ',' + score_json("raw_score", path.raw_score);
  out += ',' + score_json("rank_score", path.rank_score);
  // A missing context word becomes null, which keeps it apart from an empty one.
  out += ",\"context_word\":" + (path.context_word ? json_text(*path.context_word) : std::string("null"));
  // The serializer works on a list, so the action is viewed as a span of one element and
  // single_object takes the brackets off again.
  out += ",\"action\":" + single_object(ime::zh_lattice::zh_candidates_json(std::span(&path.action, 1)));
  out += ",\"arcs\":[";
  for (std::size_t i = 0; i < path.arcs.size(); ++i) {
    if (i > 0) out += ',';
    out += path.arcs[i].payload_json();
  }
  out += "]}";
  return out;
}

// Writes the observed program as its steps followed by its terminal operations. The program must
// hold a NativeProgram, since std::get throws for any other alternative. Some JSON names differ
// from the fields: "admitted" is comparable, "whole" is replace, "base" is model_part and "bonus"
// is extra_part.
std::string observation_json(const ime::choice_observation::ObservedChoice& observed) {
  const auto& program = std::get<ime::choice_observation::NativeProgram>(observed.program.value);
  std::string out = "{\"admitted\":";
  out += observed.comparable ? "true" : "false";
  out += ",\"semantic_identity\":\"" + observed.semantic + '"';
  out += ",\"whole\":";
  out += program.replace ? "true" : "false";
  out += ",\"steps\":[";
  for (std::size_t i = 0; i < program.steps.size(); ++i) {
    const ime::choice_observation::Step& step = program.steps[i];
    if (i > 0) out += ',';
    out += "{\"word\":" + json_text(step.word);
    // A step without a previous word prints null.
    out += ",\"previous\":" + (step.previous ? json_text(*step.previous) : std::string("null"));
    out += ',' + score_json("base", step.model_part);
    out += ',' + score_json("bonus", step.extra_part) + '}';
  }
  out += "],\"terminal\":[";
  const auto operations = program.terminal.operations();
  for (std::size_t i = 0; i < operations.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"subtract\":";
    out += operations[i].subtract ? "true" : "false";
    out += ',' + score_json("value", operations[i].amount) + '}';
  }
  out += "]}";
  return out;
}

// Replayed under an unchanged engine, a receipt keeps its identity, its
// arcs (the words' ids included) and both scores to the bit.
bool same_receipt(const NativeChoicePath& shown, const NativeChoicePath& replayed) {
  // Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal, and it also lets two
  // NaNs with the same bits match.
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  // The form of std::equal with both end iterators returns false for lists of different length, so
  // a replay with one arc more or less counts as different.
  return shown.identity() == replayed.identity() && shown.identity_json() == replayed.identity_json() &&
         bits(shown.raw_score) == bits(replayed.raw_score) &&
         bits(shown.rank_score) == bits(replayed.rank_score) &&
         std::equal(shown.arcs.begin(), shown.arcs.end(), replayed.arcs.begin(), replayed.arcs.end(),
                    [](const auto& a, const auto& b) { return a.payload_json() == b.payload_json(); });
}

int run_zh_replay(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  ime::realtime_product::ZhAnalysisRequest request;
  request.desired_count = 9;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--layout" && has_value) {
      const auto named = zh_layout_named(args[++i]);
      if (!named) return fail("zh-replay: unknown layout '" + args[i] + "' (full, t9 or 14)");
      request.layout = *named;
    } else if (arg == "--count" && has_value) {
      if (!parse_number(args[++i], request.desired_count) || request.desired_count == 0)
        return fail("zh-replay: --count needs a positive number");
    } else if (arg == "--context" && has_value) {
      // The option may be repeated and the order is kept: "--context A --context B" gives A, then
      // B.
      request.context.push_back(args[++i]);
    } else if (arg == "--traditional") {
      request.traditional = true;
    } else if (arg == "--characters") {
      request.characters_only = 1;
    } else if (arg.starts_with("--")) {
      // A known option that stands last, without its value, is refused here too.
      return fail(std::string("zh-replay: unexpected argument '") + arg + "'; usage: " + kUsage);
    } else {
      positional.push_back(arg);
    }
  }
  std::size_t row = 0;
  if (positional.size() != 3) return fail(std::string("zh-replay: usage: ") + kUsage);
  // The row is parsed before the engine is opened, but its upper limit is known only once the page
  // exists.
  if (!parse_number(positional[2], row)) return fail("zh-replay: ROW needs a row number counted from 0");
  auto lexicon = tolv::langdata::lexicon_argument(positional[0]);
  if (!lexicon) return fail(lexicon.error().message);
  auto opened = ime::engine::open_engine(*lexicon, 0);
  if (!opened) return fail(opened.error().message);
  const ime::engine::Engine& engine = opened->engine;
  if (!engine.assets().zh) return fail("zh-replay: " + positional[0] + " is not a Chinese language folder");

  request.keys = positional[1];
  auto page = engine.zh_analyze_realtime_controlled(request, nullptr);
  if (!page) return fail("zh-replay: " + page.error().message);
  // Rows count from 0, so on a page of nine rows 8 is the last one accepted.
  if (row >= page->candidates.size())
    return fail("zh-replay: the page has " + std::to_string(page->candidates.size()) + " rows");
  // paths and sources are indexed by the same row as candidates, but the entry in paths can be
  // empty.
  if (!page->paths[row])
    return fail("zh-replay: row " + std::to_string(row) + " has no receipt (not decoded)");
  // This refers into page, which has to stay alive and unchanged until the JSON is printed.
  const NativeChoicePath& shown = *page->paths[row];
  // The replay gets the same request as the analysis did, so nothing may change the request
  // between the two calls.
  auto replayed = engine.zh_choice_replay_path(request, shown, nullptr);
  if (!replayed) return fail("zh-replay: " + replayed.error().message);
  // Learning observes a receipt as an ordinary row of an ordinary query.
  ime::realtime_product::ZhAnalysisRequest ordinary = request;
  // Only the copy loses the flag; its layout, context and other settings stay as they were given.
  ordinary.characters_only = 0;
  auto observed = engine.zh_choice_observe_fixed(ordinary, shown, nullptr);
  if (!observed) return fail("zh-replay: " + observed.error().message);
  // Spans of one element limit the array to the chosen row, which is the shape single_object needs
  // below.
  auto candidate = ime::capi::zh_analysis_candidates_json_controlled(
      std::span(&page->candidates[row], 1), std::span(&page->sources[row], 1), 1, nullptr);
  if (!candidate) return fail("zh-replay: " + candidate.error().message);
  // A replay that differs from the shown receipt is reported only by "same":false; the exit status
  // is still 0.
  std::cout << "{\"row\":" << row << ",\"candidate\":" << single_object(*candidate)
            << ",\"shown\":" << path_json(shown) << ",\"replayed\":" << path_json(*replayed)
            << ",\"same\":" << (same_receipt(shown, *replayed) ? "true" : "false")
            << ",\"observation\":" << observation_json(*observed) << "}\n";
  return 0;
}

const Registration kRegistration{{"zh-replay", kUsage, run_zh_replay}};

}  // namespace
}  // namespace imetool
