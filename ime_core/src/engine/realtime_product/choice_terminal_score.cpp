// The terminal terms of a receipt, computed again from its frozen arcs the
// way the decoder computed them for the row, so that a replayed row gets its
// rank score back.

#include <string_view>
#include <vector>

#include "engine/realtime_product/decoder.h"
#include "engine/realtime_product/initial_priors.h"
#include "text/utf8.h"

namespace ime::realtime_product {

using choice_receipt::ChoiceOrigin;
using choice_receipt::NativeChoicePath;

Result<terminal_score::TerminalScore> Decoder::choice_terminal_score(const ZhAnalysisRequest& request,
                                                                     const NativeChoicePath& path,
                                                                     const ImeQueryToken* token) const {
  const engine::Engine& engine = *engine_;
  if (path.origin == ChoiceOrigin::kWhole) {
    if (path.arcs.empty()) return fail("whole score requires one arc");
    const proof_search::Arc& arc = path.arcs.front();
    // The word itself, as the decoder scored it: the row may show it in
    // traditional characters, which the lexicon does not hold.
    return whole_terminal_score(engine, request.layout, arc.exact, arc.mode, arc.flags, arc.reading, arc.text,
                                path.characters_only);
  }

  std::vector<std::string> words;
  std::vector<std::string_view> texts;
  std::vector<std::string_view> readings;
  std::vector<std::uint8_t> modes;
  std::vector<std::uint8_t> flags;
  std::uint8_t mode = 0;
  std::uint8_t flag = 0;
  bool single_chars = true;
  for (const proof_search::Arc& arc : path.arcs) {
    words.push_back(arc.text);
    texts.push_back(arc.text);
    readings.push_back(arc.reading);
    modes.push_back(arc.mode);
    flags.push_back(arc.flags);
    mode |= arc.mode;
    flag |= arc.flags;
    single_chars = single_chars && utf8::count(arc.text) == 1;
  }
  IME_TRY_ASSIGN(prior, engine.zh_training_segmentation_prior_controlled(words, token));
  std::vector<terminal_score::TerminalOperation> operations{{false, prior}};
  if (complete_score_->character_margin(flag, single_chars, path.action.w))
    operations.push_back({true, zh_realtime::CompleteScore::kCharacterMargin});
  const double initials =
      t9_initial_dictionary_prior(engine, request.layout, mode, flag, texts).first +
      qwerty_initial_dictionary_prior(engine, request.layout, mode, flag, texts, readings, modes, flags)
          .first;
  operations.push_back({false, initials});
  return terminal_score::TerminalScore(operations);
}

}  // namespace ime::realtime_product
