#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace tolv::langdata {

struct ConversionPair {
  std::string from;
  std::string to;  // the first, preferred value of the entry
};

// The dictionary files a conversion configuration ("s2t.json") names in its
// conversion chain, in order; they lie beside the configuration.
ime::Result<std::vector<std::filesystem::path>> conversion_dictionaries(const std::filesystem::path& config);

// Every entry of one compiled conversion dictionary (".ocd2").
ime::Result<std::vector<ConversionPair>> read_conversion_dictionary(const std::filesystem::path& file);

// The entries of every dictionary of a configuration, phrases before single
// characters as the configuration orders them; as "from<TAB>to" lines.
ime::Result<std::string> conversion_table_text(const std::filesystem::path& config,
                                               std::vector<std::filesystem::path>& files_read);

}  // namespace tolv::langdata
