/*
 * Checks a surface and its reading, then stores the pair in the user's choice model. Nothing is
 * written until the checks on context, surface, reading and lexicon have passed, in that order. In
 * a full table the surface to drop is chosen from the current model before the store is made
 * exclusive. The word list is rebuilt last, and only when the reading was new.
 */
#include "learning/zh_choice/reading_registration.h"

#include <string>
#include <vector>

#include "text/chinese_char.h"
#include "text/utf8.h"
#include "user/choice_model/registered_reading_eviction.h"

namespace ime::zh_choice {
namespace {

constexpr std::size_t kMaxSurfaceCharacters = 8;

// The number of characters of a surface made of 1 to 8 Chinese characters
// (which also keeps white space from either end), or 0.
std::size_t canonical_surface_length(std::string_view surface) {
  // Must come first: the loop below decodes by byte position and counts on well-formed text.
  if (!utf8::is_valid(surface)) return 0;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < surface.size(); ++characters) {
    if (!is_chinese_char(utf8::next(surface, at))) return 0;
  }
  return characters <= kMaxSurfaceCharacters ? characters : 0;
}

// A canonical reading writes ü as v, except after j, q, x and y where it is u.
bool canonical_v(std::string_view reading) {
  // Starts at 1 because the rule needs the letter before: "lv" passes and "jv" fails, while a
  // leading v is left to the syllable lookup.
  for (std::size_t i = 1; i < reading.size(); ++i) {
    if (reading[i] != 'v') continue;
    const char before = reading[i - 1];
    if (before == 'j' || before == 'q' || before == 'x' || before == 'y') return false;
  }
  return true;
}

bool canonical_reading(std::string_view reading, std::size_t characters,
                       const zh_lattice::ZhReadings& readings) {
  if (!canonical_v(reading)) return false;
  std::vector<std::string_view> syllables;
  for (std::size_t start = 0;;) {
    // With no apostrophe left, find gives npos and min turns it into the end of the text. "ni'hao"
    // gives "ni" and "hao"; "ni'" gives "ni" and an empty syllable, which is refused below.
    const std::size_t end = std::min(reading.find('\'', start), reading.size());
    syllables.push_back(reading.substr(start, end - start));
    if (end == reading.size()) break;
    start = end + 1;
  }
  if (syllables.size() != characters) return false;
  for (const std::string_view syllable : syllables) {
    if (syllable.empty() || readings.syllable_entries(syllable) == 0) return false;
  }
  return true;
}

}  // namespace

Result<RegistrationOutcome> register_reading(std::string_view surface, std::string_view reading,
                                             const RegistrationContext& context, ChoiceStore& store) {
  if (context.static_readings == nullptr) return fail("reading support requires a Chinese engine");
  if (!context.learning_allowed) return fail("choice learning is disabled for this surface");
  const std::size_t characters = canonical_surface_length(surface);
  if (characters == 0) return fail("invalid canonical choice surface");
  if (!canonical_reading(reading, characters, *context.static_readings))
    return fail("invalid canonical choice reading");
  if (context.lexicon_lists_reading && context.lexicon_lists_reading(surface, reading))
    return RegistrationOutcome::kStatic;
  // Comes after the lexicon lookup, so a single character passes only when the lexicon lists it
  // under this reading.
  if (characters == 1) return fail("selected character has no static reading support");

  const std::string key(surface);
  const choice_model::ChoiceModel& current = store.choice();
  std::optional<std::string> evicted;
  // A surface already in the table needs no new slot, so it can gain a reading at the limit
  // without pushing another out.
  if (!current.registered_readings.contains(key) &&
      current.registered_readings.size() >= kMaxRegisteredSurfaces) {
    std::vector<std::string> surfaces;
    surfaces.reserve(current.registered_readings.size());
    for (const auto& [registered, set] : current.registered_readings) surfaces.push_back(registered);
    evicted =
        choice_model::registered_reading_to_evict(surfaces, current.protected_texts(), store.word_counts());
  }
  choice_model::ChoiceModel& model = store.choice_mut();
  if (evicted) model.registered_readings.erase(*evicted);
  // A repeated reading means the surface was already in the table, so kExisting never follows an
  // eviction.
  if (!model.registered_readings[key].insert(std::string(reading)).second)
    return RegistrationOutcome::kExisting;
  store.refresh_choice_words();
  return RegistrationOutcome::kAdded;
}

}  // namespace ime::zh_choice
