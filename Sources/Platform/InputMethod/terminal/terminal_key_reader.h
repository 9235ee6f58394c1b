#pragma once

#include <string_view>
#include <vector>

#include "Platform/InputMethod/input_method_event.h"

namespace tolv::platform {

// The bytes a terminal sends for keys, as the server's events on a US
// keyboard. A terminal reports no modifier keys, so Control-T stands for
// Shift pressed and released alone. Control-C and Control-D end the session;
// bytes that are no key (other escape sequences, non-ASCII) are skipped.
class TerminalKeyReader {
 public:
  struct Keys {
    std::vector<InputMethodEvent> events;
    bool ended = false;
  };

  // One read's bytes; a sequence is taken to arrive whole.
  static Keys read(std::string_view bytes);
};

}  // namespace tolv::platform
