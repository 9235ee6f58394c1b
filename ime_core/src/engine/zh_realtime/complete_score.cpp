/*
 * Decides whether a sentence of single characters gets the margin, against the word set its lowest
 * flag bit picks (flags 2 reads set 0).
 */
#include "engine/zh_realtime/complete_score.h"

namespace ime::zh_realtime {

std::optional<double> CompleteScore::character_margin(std::uint8_t flags, bool single_chars,
                                                      std::string_view text) const {
  const auto& words = set(flags);
  if (single_chars && !words.empty() && !words.contains(text)) return kCharacterMargin;
  return std::nullopt;
}

}  // namespace ime::zh_realtime
