/*
 * Accepts keys only if all are ASCII and match closing in number; two empty lists pass.
 */
#include "chinese/input_channel/form.h"

#include <algorithm>

namespace ime::input_channel {

bool Form::valid_encodings() const {
  const bool ascii =
      std::all_of(keys.begin(), keys.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii && keys.size() == closing.size();
}

}  // namespace ime::input_channel
