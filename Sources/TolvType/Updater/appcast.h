#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TolvType/Updater/software_updater.h"

namespace tolv::app {

// Reads the update feed (see appcast.md).
namespace Appcast {

// The feed's usable items in document order; none for a document that is
// no well-formed RSS channel.
std::optional<std::vector<AppcastItem>> parse(std::string_view xml);
// The item with the greatest build number above `localBuild`, the first of
// equal ones; none when no item is newer.
std::optional<AppcastItem> newest(const std::vector<AppcastItem>& items, std::int64_t localBuild);
// The build number of an item; none for anything but decimal digits above 0
// in 64 bits.
std::optional<std::int64_t> buildNumber(std::string_view version);

}  // namespace Appcast

}  // namespace tolv::app
