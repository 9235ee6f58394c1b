#pragma once

#include <map>
#include <optional>
#include <string>

namespace tolv::platform {

// IBus commits the composition of a field that cannot show it (a terminal
// through X's input methods) when that field's focus leaves, but drops it
// when another field's focus reaches IBus first, as it does when two
// windows tell IBus of one focus change in that order. The engine then
// commits it where it was typed, once that field has the focus again. What
// one engine instance sees, by input context; the desktop's own ("fake")
// context takes the focus whenever IBus moved it nowhere else.
class IBusDroppedCompositions {
 public:
  // The focus left `context`, whose composition showed `typed` (empty:
  // none) where the application could not show it.
  void focusLeft(const std::string& context, std::u16string typed);
  // The focus came to `context` (`desktops`: IBus's own); what IBus dropped
  // of it, to be committed there now.
  std::optional<std::u16string> focusCame(const std::string& context, bool desktops);

 private:
  // Left with the focus, until the next focus shows whether IBus kept it.
  std::string leftContext_;
  std::u16string left_;
  std::map<std::string, std::u16string> dropped_;
};

}  // namespace tolv::platform
