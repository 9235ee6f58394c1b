/*
 * Serves keyboard layouts from one shared store and reads files only on a cache miss. layout looks
 * under the file base, then loads the candidates in turn and stores the first that succeeds; a
 * changed Tibetan variant empties the cache through invalidate.
 */
#include "TolvCore/Session/key_layout_store.h"

#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {

KeyLayoutStore& KeyLayoutStore::shared() {
  static KeyLayoutStore store;
  return store;
}

void KeyLayoutStore::setBoVariant(BoKeyboardVariant variant) {
  if (variant == boVariant_) return;
  boVariant_ = variant;
  invalidate();
}

std::string KeyLayoutStore::fileBase(Language language) const {
  if (language == Language::bo) return std::string(layoutFileBase(boVariant_));
  return std::string(languageCode(language));
}

std::optional<KeyLayout> KeyLayoutStore::layout(Language language) {
  // std::mutex is not recursive, so nothing called under this guard may call invalidate, which
  // takes the same lock.
  const std::lock_guard guard(lock_);
  const std::string base = fileBase(language);
  if (const auto cached = cache_.find(base); cached != cache_.end()) return cached->second;
  if (!layoutsDirectory) return std::nullopt;
  const std::string code(languageCode(language));
  for (const std::string& candidate : {base, code}) {
    auto loaded = KeyLayout::load(*layoutsDirectory / (candidate + ".json"), language);
    if (auto* layout = std::get_if<KeyLayout>(&loaded)) {
      // Copied before the next line moves the layout out.
      cache_[base] = *layout;
      return std::move(*layout);
    }
    // With equal names the second candidate is the file just tried.
    if (base == code) break;
  }
  return std::nullopt;
}

void KeyLayoutStore::syncFromSettings(const ImeSettings& settings) {
  setBoVariant(settings.get(ImeSettings::Key::boVariant));
}

void KeyLayoutStore::invalidate() {
  const std::lock_guard guard(lock_);
  cache_.clear();
}

}  // namespace tolv::core
