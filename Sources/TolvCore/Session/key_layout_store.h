#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "TolvCore/Session/key_layout.h"
#include "TolvCore/Settings/settings_enumerations.h"

namespace tolv::core {

class ImeSettings;

// The process-wide cache of keyboard layouts, by file base. Failed loads are
// not cached, so a repaired file is picked up at the next lookup.
class KeyLayoutStore {
 public:
  static KeyLayoutStore& shared();

  // Set from the main thread at start-up; lookups find nothing until then.
  std::optional<std::filesystem::path> layoutsDirectory;

  BoKeyboardVariant boVariant() const { return boVariant_; }
  // A different variant empties the cache.
  void setBoVariant(BoKeyboardVariant variant);

  // "bo", "bo_sambhota" or "bo_microsoft" for Tibetan by the variant; the
  // language code for every other language.
  std::string fileBase(Language language) const;
  // The language's layout; a missing or broken Tibetan variant falls back to
  // the plain Tibetan file, cached under the variant's base.
  std::optional<KeyLayout> layout(Language language);
  // Takes the Tibetan variant from the setting "bo.keyboardVariant".
  void syncFromSettings(const ImeSettings& settings);
  void invalidate();

 private:
  BoKeyboardVariant boVariant_ = BoKeyboardVariant::monlam;
  std::map<std::string, KeyLayout> cache_;
  // Held while files are read, so one file is never loaded twice at once.
  std::mutex lock_;
};

}  // namespace tolv::core
