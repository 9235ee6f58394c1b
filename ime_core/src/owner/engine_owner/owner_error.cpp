#include "owner/engine_owner/owner_error.h"

#include <array>
#include <string_view>

#include "text/json/json_dump.h"

namespace ime::engine_owner {
namespace {

constexpr std::array<std::string_view, 12> kNames = {
    "Closed",        "ReadOnly", "WrongOwner", "WrongOrder", "StaleAuthority", "StaleQuery",
    "WriterChanged", "Overflow", "Event",      "Choice",     "Storage",        "Query"};

}  // namespace

std::string OwnerError::debug_text() const {
  std::string text(kNames.at(static_cast<std::size_t>(kind)));
  if (const auto* event = std::get_if<choice_event::ChoiceEventError>(&payload))
    return text + "(" + std::string(choice_event::error_name(*event)) + ")";
  if (const auto* choice = std::get_if<choice_commit::CommitError>(&payload))
    return text + "(" + choice->debug_text() + ")";
  if (const auto* storage = std::get_if<writer_ownership::IoError>(&payload))
    return text + "(" + storage->debug_text() + ")";
  if (const auto* message = std::get_if<std::string>(&payload))
    return text + "(" + json::dump_str(*message) + ")";
  return text;
}

}  // namespace ime::engine_owner
