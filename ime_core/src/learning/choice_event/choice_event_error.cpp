/*
 * Turns a choice event error into its fixed name by using the enum value as a table index.
 */
#include "learning/choice_event/choice_event_error.h"

#include <array>

namespace ime::choice_event {
namespace {

// Must follow the enum's values in order: entry 3 names kWrongQuery.
constexpr std::array<std::string_view, 17> kNames = {
    "InvalidPage",         "InvalidSyllable", "WrongAuthority",   "WrongQuery",       "WrongContext",
    "InvalidRow",          "Unpublished",     "InvalidEdit",      "InvalidSelection", "InvalidUndo",
    "InvalidLock",         "InvalidTerminal", "HostTextMismatch", "StaleProspective", "AlreadyAccepted",
    "SequenceUnavailable", "Overflow",
};

}  // namespace

// A value past 16 makes at() throw std::out_of_range.
std::string_view error_name(ChoiceEventError error) { return kNames.at(static_cast<std::size_t>(error)); }

}  // namespace ime::choice_event
