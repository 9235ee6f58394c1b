// Fuzz target of the corpus readers: a message catalogue is read or refused
// without reading past its end, and what it gives is clean text; a catalogue
// made of the input's pieces gives exactly those pieces back; XML made of the
// input's text, escaped, gives that text back; no fortune holds a "%" line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corpus_text.h"
#include "fuzz_support.h"

namespace {

using tolv::langdata::CatalogueSide;

void put_word(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i));
}

// A catalogue of one message per piece (the piece as source and translation)
// after the header entry.
std::string catalogue_of(const std::vector<std::string>& pieces) {
  const auto count = static_cast<std::uint32_t>(pieces.size() + 1);
  const std::uint32_t sources = 28;
  const std::uint32_t translations = sources + 8 * count;
  const std::uint32_t strings = translations + 8 * count;
  std::string out;
  for (const std::uint32_t value : {0x950412deu, 0u, count, sources, translations, 0u, 0u})
    put_word(out, value);
  std::string blob;
  for (int table = 0; table < 2; ++table) {
    put_word(out, table == 0 ? 0 : 1);
    put_word(out, strings + static_cast<std::uint32_t>(blob.size()));
    blob += table == 0 ? std::string(1, '\0') : std::string("h\0", 2);
    for (const std::string& piece : pieces) {
      put_word(out, static_cast<std::uint32_t>(piece.size()));
      put_word(out, strings + static_cast<std::uint32_t>(blob.size()));
      blob += piece;
      blob += '\0';
    }
  }
  return out + blob;
}

std::string without_marks(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (c != '_' && c != '~' && c != '&') out += c;
  return out;
}

std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

bool blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = tolv::fuzz::text_of(data, size);

  for (const CatalogueSide side : {CatalogueSide::kTranslations, CatalogueSide::kSources}) {
    const auto texts = tolv::langdata::catalogue_texts(bytes, side);
    if (!texts) continue;
    for (const std::string& text : *texts)
      FUZZ_REQUIRE(!text.empty() && text.find_first_of(std::string("_~&\0", 4)) == std::string::npos);
  }

  // The input cut at NUL and the context mark into pieces without them.
  std::vector<std::string> pieces;
  std::string piece;
  for (const char c : bytes) {
    if (c == '\0' || c == '\x04') {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  pieces.push_back(piece);
  std::erase_if(pieces, [](const std::string& p) { return p.empty(); });
  std::vector<std::string> expected;
  for (const std::string& one : pieces)
    if (std::string clean = without_marks(one); !clean.empty()) expected.push_back(clean);
  const auto round_trip = tolv::langdata::catalogue_texts(catalogue_of(pieces), CatalogueSide::kTranslations);
  FUZZ_REQUIRE(round_trip && *round_trip == expected);

  const std::vector<std::string> xml = tolv::langdata::xml_texts("<a>" + escaped(bytes) + "</a>");
  FUZZ_REQUIRE(blank(bytes) ? xml.empty() : xml == std::vector<std::string>{std::string(bytes)});

  for (const std::string& fortune : tolv::langdata::fortune_texts(bytes)) {
    FUZZ_REQUIRE(!blank(fortune) && fortune.ends_with('\n'));
    FUZZ_REQUIRE(fortune != "%\n" && !fortune.starts_with("%\n") &&
                 fortune.find("\n%\n") == std::string::npos);
  }
  tolv::langdata::xml_texts(bytes);
  return 0;
}
