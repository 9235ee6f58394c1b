#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolv::platform {

// The IBus engines the user enabled, in the list this desktop keeps them in.
// GNOME keeps input sources of its own, where an IBus engine is the pair
// ("ibus", engine name), and hands them to IBus itself: IBus's preloaded
// engines are neither read nor shown there. Every other desktop uses IBus's
// preloaded engines. Statuses are 0 on success, else an errno value.
class IBusEnabledEngines {
 public:
  // GNOME's list in a GNOME session whose schema is installed, else IBus's;
  // none when this desktop has neither schema.
  static std::optional<IBusEnabledEngines> ofDesktop();
  // Whether the session's desktop is GNOME (XDG_CURRENT_DESKTOP names it).
  static bool sessionIsGnome();

  // The settings schema and key that hold the list, for a change watch.
  const char* schema() const { return schema_; }
  const char* key() const { return key_; }

  std::vector<std::string> names() const;
  // Appends the engine unless it is listed; the other entries keep their order.
  int add(std::string_view name) const;
  // Removes every entry of the engine; the other entries keep their order.
  int remove(std::string_view name) const;

 private:
  IBusEnabledEngines(const char* schema, const char* key, bool gnome) : schema_(schema), key_(key), gnome_(gnome) {}

  const char* schema_;
  const char* key_;
  bool gnome_;
};

}  // namespace tolv::platform
