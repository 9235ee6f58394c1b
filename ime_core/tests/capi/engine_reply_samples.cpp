// Writes replies of the engine's JSON writers into a folder, one file per
// sample, so that readers outside the engine are tested against what the
// engine really writes. Usage: engine_reply_samples FOLDER
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capi/result_json.h"
#include "chinese/zh_composition/composition_json.h"
#include "chinese/zh_lattice/zh_cand.h"

namespace {

using ime::capi::ScoredWord;
using ime::capi::ZhRowSource;
using ime::zh_composition::ZhComposition;
using ime::zh_composition::ZhCompositionSpan;
using ime::zh_lattice::ZhCand;
using Kind = ime::zh_composition::SpanKind;

// Binary mode keeps the bytes as the writer made them, and trunc replaces a sample from an earlier
// run. If the file cannot be opened, the stream is already failed, the output does nothing and the
// result is false.
bool write(const std::filesystem::path& folder, const std::string& name, const std::string& json) {
  std::ofstream out(folder / (name + ".json"), std::ios::binary | std::ios::trunc);
  out << json;
  return static_cast<bool>(out);
}

// Start and end are byte offsets into the keys, end excluded. The text may differ from the keys it
// covers: in "nzhogngu" the span from 1 to 6 covers "zhogn" and carries "zhong".
ZhCompositionSpan span(std::uint64_t start, std::uint64_t end, Kind kind, std::string text) {
  return ZhCompositionSpan{.text = std::move(text), .start = start, .end = end, .kind = kind};
}

// The call to value() throws if the writer gives no result, so such a sample ends the program
// rather than leaving an empty file.
std::string composition(const ZhComposition& value) {
  return ime::zh_composition::zh_composition_json_controlled(value, nullptr).value();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: engine_reply_samples FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  // A folder that already exists is fine; one that cannot be made throws.
  std::filesystem::create_directories(folder);

  // The words need JSON escapes or lie outside the basic plane, and the scores include a negative,
  // a zero and a very small number.
  const std::vector<ScoredWord> completions{
      {"你好", 1.5}, {"a\"b\\c/", -0.25}, {"line\nbreak\ttab\x01", 0}, {"😀", 1e-13}};
  const std::vector<ScoredWord> predictions{{"new york", 2}, {"one", 1}, {"  ", 0.5}};
  // The optional fields appear filled, unset and set to an empty text, so readers meet each form.
  const std::vector<ZhCand> zhRows{
      {"你好", "ni'hao",
       "你\x1F"
       "好",
       -1.5, 5},
      {"好", std::nullopt, std::nullopt, 2, 3},
      {"ni", std::nullopt, "", 0, 2},
  };
  // One source for each row of zhRows, in the same order.
  const std::vector<ZhRowSource> sources{ZhRowSource::kNative, ZhRowSource::kRaw, ZhRowSource::kOverlay};
  // 1ull << 63 is 9223372036854775808, one more than a signed 64-bit integer can hold.
  const std::vector<ZhCand> pastRange{{"长", std::nullopt, std::nullopt, 1, 1ull << 63}};

  // Every reply is built before the first file is written, so a throwing writer leaves the
  // folder's samples untouched. The irregular compositions are deliberate inputs: in
  // composition_gap byte 2 belongs to no span, and composition_split_character cuts the three
  // bytes of one character at 1.
  const std::pair<std::string, std::string> samples[] = {
      {"complete", ime::capi::to_json(completions)},
      {"predict_tokens", ime::capi::predict_json_with_tokens(predictions)},
      {"zh_rows", ime::zh_lattice::zh_candidates_json(zhRows)},
      {"zh_analysis",
       ime::capi::zh_analysis_candidates_json_controlled(zhRows, sources, zhRows.size(), nullptr).value()},
      {"zh_consumed_past_range", ime::zh_lattice::zh_candidates_json(pastRange)},
      {"nan_score", ime::capi::to_json(std::vector<ScoredWord>{{"x", std::nan("")}})},
      {"ill_formed_word", ime::capi::to_json(std::vector<ScoredWord>{{"a\xFF", 1}})},
      {"composition_xian", composition({"xi'an",
                                        {span(0, 2, Kind::kSyllable, "xi"), span(2, 3, Kind::kSeparator, "'"),
                                         span(3, 5, Kind::kSyllable, "an")}})},
      {"composition_nihao1",
       composition({"nihao1",
                    {span(0, 2, Kind::kSyllable, "ni"), span(2, 5, Kind::kSyllable, "hao"),
                     span(5, 6, Kind::kRaw, "1")}})},
      {"composition_kinds",
       composition({"nzhogngu",
                    {span(0, 1, Kind::kAbbreviated, "n"), span(1, 6, Kind::kCorrected, "zhong"),
                     span(6, 8, Kind::kOpen, "gu")}})},
      {"composition_empty", composition({"", {}})},
      {"composition_gap",
       composition({"xian", {span(0, 2, Kind::kSyllable, "xi"), span(3, 4, Kind::kSyllable, "n")}})},
      {"composition_nul_text", composition({"xi", {span(0, 2, Kind::kSyllable, std::string("x\0i", 3))}})},
      {"composition_split_character",
       composition({"你", {span(0, 1, Kind::kSyllable, "ni"), span(1, 3, Kind::kSyllable, "ni")}})},
      {"composition_raw_apostrophe", composition({"a'", {span(0, 2, Kind::kRaw, "a'")}})},
  };
  // Stops at the first file that fails; samples written before it stay in the folder.
  for (const auto& [name, json] : samples) {
    if (!write(folder, name, json)) {
      std::fprintf(stderr, "cannot write %s\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
