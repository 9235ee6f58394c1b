/*
 * Formats a time through gmtime_r, which fills the caller's own struct, not a shared one.
 */
#include "TolvCore/Base/internet_date_time.h"

namespace tolv::core {

std::string internetDateTime(std::time_t seconds) {
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace tolv::core
