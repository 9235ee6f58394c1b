// The receipt of a whole word that was chosen by its text and reading alone
// (a word the user registered, or one the lexicon lists under that reading):
// the first whole-input explanation of the keys that is that very word.

#include <optional>
#include <string_view>
#include <variant>

#include "certified/proof_search/check.h"
#include "chinese/zh_lattice/word_arc.h"
#include "engine/engine/engine.h"
#include "engine/realtime_product/decoder.h"
#include "text/utf8.h"

namespace ime::engine {

Result<choice_receipt::NativeChoicePath> Engine::zh_choice_registered_whole(
    const choice_receipt::ChoiceQuery& request, std::string_view text, std::string_view reading,
    const ImeQueryToken* token) const {
  const user_model::ZhUserWord* user = zh_user_words().by_text(text);
  const bool registered = user != nullptr && user->has_reading(reading);
  const std::optional<std::uint32_t> id = assets_->lexicon.word_id(text);
  const bool listed = id && lexicon_lists_reading(text, reading);
  if (!registered && !listed)
    return fail("choice whole word and reading have no registered or static support");
  if (request.characters_only != 0 && utf8::count(text) != 1)
    return fail("character-only choice requires a single character");

  IME_TRY_ASSIGN(decoder, choice_replay_decoder(request, token));
  for (const realtime_product::Explanation& whole : decoder.wholes()) {
    IME_TRY(proof_search::check(token));
    const auto* origin = std::get_if<realtime_product::WholeOrigin>(&whole.origin);
    if (origin == nullptr) continue;
    const zh_realtime::WordArc& arc = decoder.first_arcs()[decoder.firsts()[origin->first_index].arc];
    const bool user_arc = (arc.word & zh_lattice::kUserWordBit) != 0;
    const bool supported = (registered && user_arc) || (listed && arc.word == *id);
    if (!supported || arc.text != text || !arc.reading || *arc.reading != reading || arc.start != 0 ||
        arc.end != decoder.terminal() || arc.end_pending ||
        arc.raw_end != static_cast<std::int64_t>(request.keys.size()))
      continue;
    IME_TRY_ASSIGN(path, decoder.choice_path(whole, request.characters_only != 0));
    IME_TRY(path.bind_query(request));
    return path;
  }
  return fail("registered whole word has no legal path under the original query");
}

}  // namespace ime::engine
