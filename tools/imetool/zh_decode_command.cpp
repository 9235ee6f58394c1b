// imetool zh-decode LANG|DIR/CODE.imlx KEYS [options]: decodes Chinese keys as
// a keystroke does and prints the lead, the best readings with their scores
// and the span of keys each word covers, and the syllable row.

#include <iostream>
#include <string>
#include <variant>

#include "command.h"
#include "engine/engine/open_engine.h"
#include "language_path.h"
#include "number_text.h"
#include "zh_decode_run.h"
#include "zh_layout_name.h"

namespace imetool {
namespace {

using ime::realtime_product::Explanation;

// Decodes the keys on an opened Chinese engine and prints a line of counts, the lead if one was
// selected, the ranked readings and the syllable row if there is one. The decoding is done by the
// function of the same name in tolv::tools, which the handler calls with its full qualification.
// Its result holds the decoder, and print_reading needs that decoder to turn the indices inside a
// reading back into word arcs. The result therefore has to live until the last reading is printed.
constexpr const char* kUsage =
    "zh-decode LANG|DIR/CODE.imlx KEYS [--layout full|t9|14] [--count N] [--syllables K] [--workers N]   "
    "decode Chinese keys into their best readings";

// Names the set bits among the lowest four, lowest first, with a space before the first name and
// commas between the rest. Flags 5, bits 0 and 2, gives " swapped,inexact"; no set bit gives an
// empty string, so the caller can append the result directly to the mode number.
std::string flags_text(const Explanation& reading) {
  std::string text;
  const char* names[] = {"swapped", "cross-left", "inexact", "corrected"};
  for (int bit = 0; bit < 4; ++bit) {
    // The shift binds tighter than the mask, so this tests (flags >> bit) & 1.
    if ((reading.flags >> bit & 1) == 0) continue;
    text += text.empty() ? " " : ",";
    text += names[bit];
  }
  return text;
}

// The printed span is half open: [0,2) covers the raw keys 0 and 1. The arc must carry a reading,
// which is dereferenced here.
void print_word(const ime::zh_realtime::WordArc& arc) {
  std::cout << "  " << arc.text << ' ' << *arc.reading << " [" << arc.raw_start << ',' << arc.raw_end << ')';
}

// Prints one line for a reading: rank, text, both scores and where it came from. A sentence lists
// ordinals into the arcs of the decoder's graph, while a whole word leads through one entry of
// firsts() to one arc of first_arcs(). The decoder must be the one that made the reading, or these
// indices point at other words.
void print_reading(const ime::realtime_product::Decoder& decoder, std::size_t rank,
                   const Explanation& reading) {
  std::cout << rank << '\t' << reading.candidate.w << "\trank " << shortest(reading.rank_score) << "\tlm "
            << shortest(reading.raw_score) << '\t';
  if (const auto* sentence = std::get_if<ime::realtime_product::SentenceOrigin>(&reading.origin)) {
    std::cout << "sentence mode " << int{reading.mode} << flags_text(reading);
    for (const std::size_t ordinal : sentence->path) print_word(decoder.graph().arcs()[ordinal]);
  } else {
    // Whatever is not a sentence must be a WholeOrigin; std::get throws for any other alternative.
    const auto& first =
        decoder.firsts()[std::get<ime::realtime_product::WholeOrigin>(reading.origin).first_index];
    std::cout << "whole mode " << int{reading.mode} << flags_text(reading);
    print_word(decoder.first_arcs()[first.arc]);
  }
  std::cout << '\n';
}

int run_zh_decode(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  std::uint32_t layout = ime::pinyin::kLayoutFull;
  std::size_t count = 9;
  std::size_t syllables = 0;
  unsigned workers = ime::ordered_chunks::workers();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--layout" && has_value) {
      const auto named = zh_layout_named(args[++i]);
      if (!named) return fail("zh-decode: unknown layout '" + args[i] + "' (full, t9 or 14)");
      layout = *named;
    } else if (arg == "--count" && has_value) {
      // Zero is not refused here, so it is passed on to readings as the wanted count.
      if (!parse_number(args[++i], count)) return fail("zh-decode: --count needs a number");
    } else if (arg == "--syllables" && has_value) {
      if (!parse_number(args[++i], syllables)) return fail("zh-decode: --syllables needs a number");
    } else if (arg == "--workers" && has_value) {
      if (!parse_number(args[++i], workers) || workers == 0)
        return fail("zh-decode: --workers needs a positive number");
    } else if (arg.starts_with("--")) {
      return fail(std::string("zh-decode: unexpected argument '") + arg + "'; usage: " + kUsage);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) return fail(std::string("zh-decode: usage: ") + kUsage);
  auto lexicon = tolv::langdata::lexicon_argument(positional[0]);
  if (!lexicon) return fail(lexicon.error().message);
  auto opened = ime::engine::open_engine(*lexicon, 0);
  if (!opened) return fail(opened.error().message);
  const ime::engine::Engine& engine = opened->engine;
  if (!engine.assets().zh) return fail("zh-decode: " + positional[0] + " is not a Chinese language folder");

  const std::string& keys = positional[1];
  auto run = tolv::tools::run_zh_decode(engine, keys, layout, syllables, workers);
  if (!run) return fail("zh-decode: " + run.error().message);
  // The result has two levels: the outer one carries an error, the inner one is empty when the
  // keys give no graph. Both have to be tested before the double dereference below.
  if (!*run) return fail("zh-decode: these keys make no syllable graph");
  tolv::tools::ZhDecodeRun& decoded = **run;
  std::cout << "keys \"" << keys << "\": " << decoded.graph.keys.size() << " keys, " << decoded.arc_count
            << " word arcs, " << decoded.decoder.sentences().size() << " sentences, "
            << decoded.decoder.wholes().size() << " whole words\n";
  // The anchors are read only when something was selected; otherwise the lead line is left out.
  if (decoded.selection.selected) {
    std::cout << "lead " << decoded.selection.anchors.front().candidate.w
              << (decoded.selection.admission == ime::zh_realtime::kAdmitUnswapped ? ""
                                                                                   : " (swaps admitted)");
    if (decoded.selection.alternate)
      std::cout << ", swapped alternate " << decoded.selection.alternate->candidate.w;
    std::cout << '\n';
  }
  auto readings = decoded.readings(count, nullptr);
  if (!readings) return fail("zh-decode: " + readings.error().message);
  // Readings are indexed from 0 but their printed ranks start at 1.
  for (std::size_t i = 0; i < readings->size(); ++i) print_reading(decoded.decoder, i + 1, (*readings)[i]);
  if (!decoded.syllables.empty()) {
    std::cout << "syllables:";
    for (const auto& syllable : decoded.syllables)
      std::cout << ' ' << syllable.text << ' ' << shortest(syllable.score) << " [" << syllable.start << ','
                << syllable.end << ')';
    std::cout << '\n';
  }
  return 0;
}

const Registration kRegistration{{"zh-decode", kUsage, run_zh_decode}};

}  // namespace
}  // namespace imetool
