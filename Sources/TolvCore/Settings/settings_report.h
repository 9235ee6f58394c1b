#pragma once

#include <string>

namespace tolv::core {

class ImeSettings;

// One line per setting key, in table order: the key, its factory default and
// the value it reads now (stored, else factory), as JSON, "none" for no value;
// "stored" marks a value the user set. The settings self-check prints it.
std::string settingsReport(const ImeSettings& settings);

}  // namespace tolv::core
