/*
 * Flattens an OpenCC conversion configuration into tab-separated text. conversion_table_text asks
 * conversion_dictionaries for the paths named in the JSON, then reads each one through the OpenCC
 * library and appends its pairs in that order. JSON errors, unreadable files and OpenCC's own
 * exceptions all come back as failed results.
 */
#include "opencc_tables.h"

#include <stdio.h>

#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>
#include <opencc/Exception.hpp>
#include <opencc/Lexicon.hpp>
#include <opencc/MarisaDict.hpp>

#include "text/utf8.h"

namespace tolv::langdata {
namespace {

namespace fs = std::filesystem;

struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};

// Collects the "file" of every compiled dictionary below `node`, depth
// first, which is the order the configuration applies them in.
void collect_dictionaries(const nlohmann::json& node, const fs::path& folder, std::vector<fs::path>& out) {
  // A node that names a compiled dictionary ends the descent. Any other object or array is
  // searched through its children, so groups of dictionaries may nest to any depth; plain values
  // add nothing.
  if (node.is_object()) {
    if (node.value("type", "") == "ocd2" && node.contains("file") && node["file"].is_string()) {
      out.push_back(folder / node["file"].get<std::string>());
      return;
    }
    for (const auto& [key, value] : node.items()) collect_dictionaries(value, folder, out);
  } else if (node.is_array()) {
    for (const auto& value : node) collect_dictionaries(value, folder, out);
  }
}

}  // namespace

ime::Result<std::vector<fs::path>> conversion_dictionaries(const fs::path& config) {
  std::ifstream in(config);
  if (!in) return ime::fail("cannot read " + config.string());
  // With exceptions turned off, broken JSON gives a discarded value, which the next test turns
  // into a failure.
  const nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
  if (root.is_discarded() || !root.is_object() || !root.contains("conversion_chain"))
    return ime::fail(config.string() + " is not a conversion configuration");
  std::vector<fs::path> files;
  collect_dictionaries(root["conversion_chain"], config.parent_path(), files);
  if (files.empty()) return ime::fail(config.string() + " names no compiled dictionary");
  return files;
}

ime::Result<std::vector<ConversionPair>> read_conversion_dictionary(const fs::path& file) {
  std::unique_ptr<FILE, FileCloser> in(fopen(file.c_str(), "rb"));
  if (!in) return ime::fail("cannot read " + file.string());
  try {
    const auto dictionary = opencc::MarisaDict::NewFromFile(in.get());
    std::vector<ConversionPair> pairs;
    // GetDefault gives one value per entry, so a key with several candidates still yields one
    // pair.
    for (const auto& entry : *dictionary->GetLexicon()) {
      ConversionPair pair{entry->Key(), entry->GetDefault()};
      // A tab or line break inside an entry would break the table's lines.
      if (pair.from.empty() || pair.to.empty() || pair.from.find_first_of("\t\r\n") != std::string::npos ||
          pair.to.find_first_of("\t\r\n") != std::string::npos)
        continue;
      // Reached only by entries that passed the filter above: an entry with a tab is skipped
      // alone, while bad UTF-8 in a remaining one fails the whole dictionary.
      if (!ime::utf8::is_valid(pair.from) || !ime::utf8::is_valid(pair.to))
        return ime::fail(file.string() + " has an entry that is not UTF-8");
      pairs.push_back(std::move(pair));
    }
    return pairs;
  } catch (const opencc::Exception& error) {
    return ime::fail("cannot read " + file.string() + ": " + error.what());
  }
}

ime::Result<std::string> conversion_table_text(const fs::path& config, std::vector<fs::path>& files_read) {
  IME_TRY_ASSIGN(files, conversion_dictionaries(config));
  std::string text;
  for (const fs::path& file : files) {
    IME_TRY_ASSIGN(pairs, read_conversion_dictionary(file));
    // Nothing is merged: a key found in two dictionaries gives two lines, the one from the earlier
    // dictionary first.
    for (const ConversionPair& pair : pairs) text += pair.from + '\t' + pair.to + '\n';
    // The caller's list is appended to, not cleared, and a path is added only after its dictionary
    // was read. After a failure it still names those read before.
    files_read.push_back(file);
  }
  return text;
}

}  // namespace tolv::langdata
