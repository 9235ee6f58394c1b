/*
 * Builds the default session settings, in which only the commit mode depends on the language.
 */
#include "TolvCore/Settings/session_settings.h"

namespace tolv::core {

SessionSettings SessionSettings::factory(Language language) {
  SessionSettings settings;
  settings.commitMode = language == Language::latin ? CommitMode::direct : CommitMode::intercept;
  return settings;
}

}  // namespace tolv::core
