// The score program of a receipt: per arc, the static part of its
// transition (the model and the personal evidence after its context) and its
// bonus, leaving the signed weights to the program's evaluation.

#include <optional>
#include <string>
#include <utility>

#include "certified/proof_search/check.h"
#include "engine/realtime_product/decoder.h"

namespace ime::realtime_product {

using choice_receipt::ChoiceOrigin;
using choice_receipt::NativeChoicePath;

// Walks the arcs with the same context steps as replayed_path_score, but prepares no context
// itself, so a decode or a replay over the same arcs has to come first.
Result<choice_observation::Program> Decoder::choice_score_program(const ZhAnalysisRequest& request,
                                                                  const NativeChoicePath& path,
                                                                  const ImeQueryToken* token) const {
  const zh_joint_lm::ProofLm& lm = domain_.lm.lm();
  const format::Lexicon& lexicon = engine_->assets().lexicon;
  const zh_personal_evidence::ZhEvidenceProvider& evidence = lm.query().evidence();
  zh_joint_lm::JointContext context = lm.query().context();
  std::optional<std::string> previous = path.context_word;
  choice_observation::NativeProgram program;
  for (const proof_search::Arc& arc : path.arcs) {
    IME_TRY(proof_search::check(token));
    // Only the first arc finds the program empty, since each pass adds one step; the flag helps to
    // pick the evidence row.
    const bool first = program.steps.empty();
    // The normalized form is the key for both the cached model and the evidence row; context
    // itself stays as it was and is what moves on to the next arc.
    const zh_joint_lm::JointContext key = context.normalized(lexicon);
    const auto view = lm.cached_view(key);
    if (!view) return fail("retained transition has no cached model");
    const zh_joint_lm::PreparedWord word = lm.prepare_word(arc.word);
    const auto model = view->probability_controlled(arc.word, word.static_probability, token);
    if (!model) return fail(proof_search::kCancelled);
    // has_value goes along with the id, so a missing previous word is not taken for word 0.
    const zh_personal_evidence::ZhEvidenceRow* row =
        evidence.observed_row(key.previous.has_value(), key.previous.value_or(0), first);
    if (row == nullptr) return fail("retained transition has no personal row");
    IME_TRY_ASSIGN(
        personal, evidence.probability_with_dictionary_count(*row, word.text, *model, word.dictionary_count));
    IME_TRY_ASSIGN(base, zh_joint_lm::static_base(personal));
    program.steps.push_back({arc.text, previous, base, arc.bonus});
    previous = arc.text;
    // The window slides by one word: after the query's words x, y and the arc A, the next arc is
    // scored after y, A.
    context = {context.previous, arc.word};
    IME_TRY(proof_search::check(token));
  }
  IME_TRY_ASSIGN(terminal, choice_terminal_score(request, path, token));
  program.terminal = terminal;
  program.replace = path.origin == ChoiceOrigin::kWhole;
  return choice_observation::Program{std::move(program)};
}

}  // namespace ime::realtime_product
