#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.h"

namespace ime::choice_event {

// Why a choice trace, a native page or a publication refused a call. The
// order is fixed: hosts see the values by name and by number.
enum class ChoiceEventError : std::uint8_t {
  kInvalidPage = 0,
  kInvalidSyllable = 1,
  kWrongAuthority = 2,
  kWrongQuery = 3,
  kWrongContext = 4,
  kInvalidRow = 5,
  kUnpublished = 6,
  kInvalidEdit = 7,
  kInvalidSelection = 8,
  kInvalidUndo = 9,
  kInvalidLock = 10,
  kInvalidTerminal = 11,
  kHostTextMismatch = 12,
  kStaleProspective = 13,
  kAlreadyAccepted = 14,
  kSequenceUnavailable = 15,  // kept in its place although nothing raises it
  kOverflow = 16,
};

// Success, or why a choice event was refused.
using EventStatus = Result<void, ChoiceEventError>;

// The value's name as error texts show it: "InvalidPage", "WrongQuery", ...
std::string_view error_name(ChoiceEventError error);

}  // namespace ime::choice_event
