#pragma once

#include <string>
#include <vector>

namespace tolv::platform {

// The user's preferred interface languages as BCP 47 tags, most preferred
// first, from the locale environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
std::vector<std::string> preferredLanguages();

}  // namespace tolv::platform
