#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tolv::langdata {

// Which strings of a message catalogue are text of the language wanted: the
// translations, or the (English) source strings they translate.
enum class CatalogueSide { kTranslations, kSources };

// The texts of a GNU message catalogue (.mo) in table order: each message's
// translations (every plural form) or its source string and plural, without
// the header entry and the message context, and with the accelerator marks
// "_", "~" and "&" taken out, as they split words. Either byte order. A file
// that is not a catalogue, or whose tables point past its end, is refused.
ime::Result<std::vector<std::string>> catalogue_texts(std::string_view bytes, CatalogueSide side);

// The text between the tags of an XML document, one text per element, with
// the character entities decoded; comments, declarations and empty or
// all-space texts left out.
std::vector<std::string> xml_texts(std::string_view document);

// The sayings of a fortune file: the texts between lines that hold "%" alone.
std::vector<std::string> fortune_texts(std::string_view file);

// The texts of one corpus file, read by its kind: ".mo" a catalogue, ".xml"
// an XML document, anything else a fortune file.
ime::Result<std::vector<std::string>> read_corpus_texts(const std::filesystem::path& path,
                                                        CatalogueSide side);

}  // namespace tolv::langdata
