/*
 * The T9 and dual folds ask the pinyin key helpers and turn an empty result into 0; the identity
 * fold passes every byte through.
 */
#include "engine/inline_mix/key_folds.h"

#include "chinese/pinyin/keys.h"

namespace ime::inline_mix {

std::uint8_t fold_identity(std::uint8_t byte) { return byte; }

std::uint8_t fold_t9(std::uint8_t byte) {
  return static_cast<std::uint8_t>(pinyin::t9_digit(static_cast<char>(byte)).value_or('\0'));
}

std::uint8_t fold_dual(std::uint8_t byte) {
  return static_cast<std::uint8_t>(pinyin::dual_rep(static_cast<char>(byte)).value_or('\0'));
}

}  // namespace ime::inline_mix
