/*
 * Flattens a candidate page, or what learning observed of one, into a list of "name = value" lines
 * that can be compared one by one. The two functions at the end walk the structure in a fixed
 * order and hand nested parts to the helpers candidate, path and program. Each helper gets the
 * collector and the name so far, and adds its own suffixes to that name. Lines come out in the
 * order of the calls, so moving a call changes the output for every page that has the field.
 * Optional parts that are missing are written as a bare none.
 */
#include "zh_page_fields.h"

#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>

#include "base/sha256.h"
#include "certified/proof_numeric/bits_hex.h"
#include "certified/proof_numeric/json_text.h"

namespace tolv::langdata {
namespace {

using ime::choice_receipt::NativeChoicePath;

// Collects the lines and settles how each kind of value is spelled, so that one field can't be
// written in two ways. Nothing is sorted or merged: the result is in call order.
class Lines {
 public:
  void text(const std::string& name, std::string_view value) {
    add(name, ime::proof_numeric::json_text(value));
  }
  // A missing text is none without quotes, while a text that reads none has them, so the two can't
  // be taken for each other.
  void maybe_text(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      text(name, *value);
    else
      add(name, "none");
  }
  // Takes the doubles, written by their bits: 1.0 is 3ff0000000000000. Scores that would round to
  // the same decimal stay apart.
  void number(const std::string& name, double value) { add(name, ime::proof_numeric::bits_hex(value)); }
  // Takes integers, booleans and enums. Without it an integer passed to number would convert to
  // double and come out as a bit pattern; with it a count of 3 is "3" and true is "1".
  template <class Integer>
  requires std::is_integral_v<Integer> || std::is_enum_v<Integer>
  void number(const std::string& name, Integer value) {
    // Has to be if constexpr: a scoped enum doesn't convert to a number by itself, so
    // std::to_string on it would not compile, and the branch not taken is left out for each type.
    if constexpr (std::is_enum_v<Integer>)
      add(name, std::to_string(static_cast<long long>(value)));
    else
      add(name, std::to_string(value));
  }
  void add(const std::string& name, const std::string& value) { lines_.push_back(name + " = " + value); }

  // Callable on an rvalue alone, so a caller has to write std::move(out).take() and thereby shows
  // that the collector is spent.
  std::vector<std::string> take() && { return std::move(lines_); }

 private:
  std::vector<std::string> lines_;
};

// Builds indexed names and can be nested: at("candidates", 2) is candidates[2], and using that as
// part of the next name gives candidates[2].path.arcs[0].
std::string at(const std::string& name, std::size_t index) {
  return name + "[" + std::to_string(index) + "]";
}

// Used for a page's own rows and for the action inside a path, so both have the same suffixes.
void candidate(Lines& out, const std::string& name, const ime::zh_lattice::ZhCand& row) {
  out.text(name + ".w", row.w);
  out.maybe_text(name + ".p", row.p);
  out.maybe_text(name + ".t", row.t);
  out.number(name + ".s", row.s);
  out.number(name + ".n", row.n);
}

// Writes one receipt under the given name. page_fields uses it for a page's paths and
// observation_fields for the path of each observed choice.
void path(Lines& out, const std::string& name, const NativeChoicePath& receipt) {
  candidate(out, name + ".action", receipt.action);
  for (std::size_t i = 0; i < receipt.arcs.size(); ++i)
    out.add(at(name + ".arcs", i), receipt.arcs[i].payload_json());
  // The count is needed because a trace that is present but empty writes no line of its own below.
  // With two traces, one missing and one empty, the lines are the count 2 and a single none.
  out.number(name + ".input_traces", receipt.input_traces.size());
  for (std::size_t i = 0; i < receipt.input_traces.size(); ++i) {
    const std::string trace = at(name + ".input_traces", i);
    if (!receipt.input_traces[i]) {
      out.add(trace, "none");
      continue;
    }
    for (std::size_t j = 0; j < receipt.input_traces[i]->size(); ++j) {
      const auto& piece = (*receipt.input_traces[i])[j];
      const std::string field = at(trace, j);
      out.text(field + ".text", piece.text);
      out.number(field + ".cross", piece.cross);
      out.number(field + ".role", piece.role);
      out.number(field + ".start", piece.start);
      out.number(field + ".end", piece.end);
      out.number(field + ".layout", piece.layout);
      out.number(field + ".kind", piece.kind);
    }
  }
  out.maybe_text(name + ".context_word", receipt.context_word);
  // A receipt without a query gets one line in place of the query's fields, so a bound and an
  // unbound receipt differ here even if all else agrees.
  if (receipt.query) {
    const auto& query = *receipt.query;
    out.text(name + ".query.keys", query.keys);
    for (std::size_t i = 0; i < query.context.size(); ++i)
      out.text(at(name + ".query.context", i), query.context[i]);
    out.number(name + ".query.layout", query.layout);
    out.number(name + ".query.fuzzy_mask", query.fuzzy_mask);
    out.number(name + ".query.traditional", query.traditional);
  } else {
    out.add(name + ".query", "none");
  }
  out.number(name + ".raw_score", receipt.raw_score);
  out.number(name + ".rank_score", receipt.rank_score);
  out.add(name + ".identity", ime::to_hex(receipt.identity()));
  out.number(name + ".characters_only", receipt.characters_only);
  out.number(name + ".origin", receipt.origin);
}

// A program is one of two alternatives with different fields. The native one is tried first and
// returns when done; what is left is read as the fixed one, and std::get would throw if it were
// neither.
void program(Lines& out, const std::string& name, const ime::choice_observation::Program& scored) {
  if (const auto* native = std::get_if<ime::choice_observation::NativeProgram>(&scored.value)) {
    const auto operations = native->terminal.operations();
    // Terminal operations are written with their index, so the same operations in another order
    // give other lines.
    for (std::size_t i = 0; i < operations.size(); ++i) {
      out.number(at(name + ".terminal", i) + ".subtract", operations[i].subtract);
      out.number(at(name + ".terminal", i) + ".amount", operations[i].amount);
    }
    for (std::size_t i = 0; i < native->steps.size(); ++i) {
      const auto& step = native->steps[i];
      const std::string field = at(name + ".steps", i);
      out.text(field + ".word", step.word);
      out.maybe_text(field + ".previous", step.previous);
      out.number(field + ".model_part", step.model_part);
      out.number(field + ".extra_part", step.extra_part);
    }
    out.number(name + ".replace", native->replace);
    return;
  }
  const auto& fixed = std::get<ime::choice_observation::FixedProgram>(scored.value);
  for (std::size_t i = 0; i < fixed.features.size(); ++i) {
    out.text(at(name + ".features", i) + ".word", fixed.features[i].word);
    out.maybe_text(at(name + ".features", i) + ".previous", fixed.features[i].previous);
  }
  out.number(name + ".first_fixed", fixed.first_fixed);
  out.number(name + ".second_fixed", fixed.second_fixed);
}

}  // namespace

// For candidates, sources, paths and syllables the count comes before the elements. An empty list
// so still leaves a line, and two pages of 9 and 10 rows first differ at "candidates = 9" against
// "candidates = 10" and not at some later row.
std::vector<std::string> page_fields(const ime::choice_event::PageAnalysis& page) {
  Lines out;
  out.text("composition.keys", page.composition.keys);
  for (std::size_t i = 0; i < page.composition.spans.size(); ++i) {
    const auto& span = page.composition.spans[i];
    const std::string name = at("composition.spans", i);
    out.text(name + ".text", span.text);
    out.number(name + ".start", span.start);
    out.number(name + ".end", span.end);
    out.number(name + ".kind", span.kind);
  }
  out.number("candidates", page.candidates.size());
  for (std::size_t i = 0; i < page.candidates.size(); ++i)
    candidate(out, at("candidates", i), page.candidates[i]);
  out.number("sources", page.sources.size());
  for (std::size_t i = 0; i < page.sources.size(); ++i) out.number(at("sources", i), page.sources[i]);
  out.number("paths", page.paths.size());
  for (std::size_t i = 0; i < page.paths.size(); ++i) {
    // A slot without a path still gets its line, under the index it has in the page.
    if (page.paths[i])
      path(out, at("paths", i), *page.paths[i]);
    else
      out.add(at("paths", i), "none");
  }
  out.number("syllables", page.syllables.size());
  for (std::size_t i = 0; i < page.syllables.size(); ++i) {
    const auto& syllable = page.syllables[i];
    const std::string name = at("syllables", i);
    out.text(name + ".text", syllable.text);
    out.number(name + ".score", syllable.score);
    out.number(name + ".start", syllable.start);
    out.number(name + ".end", syllable.end);
  }
  out.number("has_more", page.has_more);
  return std::move(out).take();
}

std::vector<std::string> observation_fields(const ime::choice_observation::TrainingObservation& observation) {
  Lines out;
  if (observation.gate) {
    const auto& gate = *observation.gate;
    // Written with add and not maybe_text, because the index is a number and should stand without
    // quotes; a missing one is none like the other optional fields.
    out.add("gate.alternate_index", gate.alternate_index ? std::to_string(*gate.alternate_index) : "none");
    out.maybe_text("gate.alternate_identity", gate.alternate_identity);
    out.number("gate.exclude_edited", gate.exclude_edited);
    out.number("gate.admission", gate.admission);
  } else {
    out.add("gate", "none");
  }
  out.number("candidates", observation.candidates.size());
  for (std::size_t i = 0; i < observation.candidates.size(); ++i) {
    const auto& choice = observation.candidates[i];
    const std::string name = at("candidates", i);
    // The program and the path get different prefixes below the same candidate, so their lines
    // can't be confused.
    program(out, name + ".program", choice.program);
    path(out, name + ".path", choice.path);
    out.text(name + ".semantic", choice.semantic);
    out.number(name + ".comparable", choice.comparable);
  }
  out.number("consumed", observation.consumed);
  return std::move(out).take();
}

}  // namespace tolv::langdata
