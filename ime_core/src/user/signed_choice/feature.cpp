/*
 * Rejects texts that are empty or hold a NUL byte anywhere; a word is judged by its first text, a
 * pair by both.
 */
#include "user/signed_choice/feature.h"

namespace ime::signed_choice {

bool valid_signed_text(const std::string& text) {
  return !text.empty() && text.find('\0') == std::string::npos;
}

Status Feature::validate() const {
  const bool valid =
      kind == Kind::kWord ? valid_signed_text(first) : valid_signed_text(first) && valid_signed_text(second);
  if (!valid) return Error{Error::Kind::kFeatureText, {}, 0};
  return {};
}

}  // namespace ime::signed_choice
