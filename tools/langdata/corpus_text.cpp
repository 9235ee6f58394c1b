/*
 * Turns the bytes of a corpus file into a list of plain texts. read_corpus_texts loads the file
 * and picks one of three readers by its extension: compiled gettext catalogues, XML documents, or
 * fortune files for everything else. Only the catalogue reader can refuse its input, since it
 * follows offsets stored in the file and checks them against its size; the other two take what
 * they can find. The readers skip empty or blank pieces, so these do not take up an index among
 * the corpus texts.
 */
#include "corpus_text.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "text/utf8.h"

namespace tolv::langdata {
namespace {

constexpr std::uint32_t kCatalogueMagic = 0x950412de;
constexpr std::size_t kCatalogueHeader = 28;  // magic, revision, count, two table offsets, hash table

struct Catalogue {
  std::string_view bytes;
  bool swapped;

  // Builds the value byte by byte, so the byte order of the host does not matter. Unswapped, the
  // byte at `offset` is the lowest; swapped, the one at offset + 3 is. It does no bounds check:
  // callers make sure that four bytes are there.
  std::uint32_t word(std::size_t offset) const {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto byte = static_cast<std::uint8_t>(bytes[offset + (swapped ? 3 - i : i)]);
      value |= std::uint32_t{byte} << (8 * i);
    }
    return value;
  }

  // The string of entry `index` of the table at `table`; false when it lies
  // outside the file.
  bool string_at(std::uint64_t table, std::uint32_t index, std::string_view& out) const {
    // The sums are made in 64 bits from 32-bit file values, so they cannot wrap and slip past the
    // two size checks. The entry itself has to be checked before word() reads its length and
    // offset.
    const std::uint64_t entry = table + 8 * std::uint64_t{index};
    if (entry + 8 > bytes.size()) return false;
    const std::uint64_t length = word(entry);
    const std::uint64_t offset = word(entry + 4);
    if (offset + length > bytes.size()) return false;
    out = bytes.substr(offset, length);
    return true;
  }
};

// Plural forms are stored in one string with NUL between them, and each becomes a text of its own.
// The characters "_", "~" and "&" mark keyboard shortcuts in menu labels; removing them keeps
// "_File" or "Sa&ve" whole as words. This also removes them where they are ordinary text.
void append_pieces(std::string_view strings, std::vector<std::string>& out) {
  std::size_t start = 0;
  while (start <= strings.size()) {
    std::size_t end = strings.find('\0', start);
    if (end == std::string_view::npos) end = strings.size();
    std::string text;
    for (const char c : strings.substr(start, end - start))
      if (c != '_' && c != '~' && c != '&') text += c;
    if (!text.empty()) out.push_back(std::move(text));
    start = end + 1;
  }
}

bool is_blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Decodes "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and numeric entities;
// anything else that starts with "&" stays as it is.
std::string decode_entities(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t amp = text.find('&', at);
    if (amp == std::string_view::npos) break;
    out.append(text.substr(at, amp - at));
    const std::size_t semi = text.find(';', amp);
    // Without a semicolon the name stays empty, which matches no entity, so the "&" is kept as
    // text.
    const std::string_view name =
        semi == std::string_view::npos ? std::string_view() : text.substr(amp + 1, semi - amp - 1);
    constexpr std::pair<std::string_view, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                    [&](const auto& entity) { return entity.first == name; });
    char32_t code = 0;
    if (named != std::end(kNamed)) {
      out += named->second;
    } else if (name.size() > 1 && name.size() <= 8 && name[0] == '#') {
      // At most 8 characters get here, so 7 decimal or 6 hex digits cannot overflow `code`.
      // "&#65;" runs through 6 to 6 * 10 + 5 = 65, the letter A. Zero doubles as the sign of a bad
      // digit, so "&#0;" stays undecoded too.
      const bool hex = name[1] == 'x';
      for (const char c : name.substr(hex ? 2 : 1)) {
        const int digit = c >= '0' && c <= '9'          ? c - '0'
                          : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                        : -1;
        if (digit < 0) {
          code = 0;
          break;
        }
        code = code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
      }
      if (code == 0 || code > 0x10FFFF) {
        out += '&';
        at = amp + 1;
        continue;
      }
      ime::utf8::append(out, code);
    } else {
      out += '&';
      // Goes on right after the "&", not after the semicolon, so that in "a & b &lt; c" the later
      // "&lt;" is still decoded.
      at = amp + 1;
      continue;
    }
    // Decoded output is not scanned again: "&amp;lt;" becomes "&lt;" and not "<".
    at = semi + 1;
  }
  out.append(text.substr(std::min(at, text.size())));
  return out;
}

ime::Result<std::string> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return ime::fail("cannot read " + path.string());
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return ime::fail("cannot read " + path.string());
  return bytes;
}

}  // namespace

ime::Result<std::vector<std::string>> catalogue_texts(std::string_view bytes, CatalogueSide side) {
  if (bytes.size() < kCatalogueHeader) return ime::fail("not a message catalogue: too short");
  Catalogue catalogue{bytes, false};
  if (catalogue.word(0) != kCatalogueMagic) {
    // A catalogue may be written in either byte order; the magic number read the other way round
    // tells which, and all later reads follow that choice.
    catalogue.swapped = true;
    if (catalogue.word(0) != kCatalogueMagic) return ime::fail("not a message catalogue: wrong magic number");
  }
  // The major revision is the upper half of the word: 0x00010000 gives 1 and passes, 0x00020000
  // gives 2 and is refused.
  if (catalogue.word(4) >> 16 > 1) return ime::fail("message catalogue of an unknown major revision");
  const std::uint32_t count = catalogue.word(8);
  const std::uint32_t sources = catalogue.word(12);
  const std::uint32_t translations = catalogue.word(16);
  std::vector<std::string> texts;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string_view source;
    std::string_view translation;
    if (!catalogue.string_at(sources, i, source) || !catalogue.string_at(translations, i, translation))
      return ime::fail("message catalogue entry " + std::to_string(i) + " lies past the end of the file");
    if (source.empty()) continue;  // the header
    if (side == CatalogueSide::kTranslations) {
      append_pieces(translation, texts);
    } else {
      // A message context comes before the source text, ended by the byte 4. It tells equal
      // messages apart and is never shown, so it is cut off.
      const std::size_t context_end = source.find('\x04');
      append_pieces(context_end == std::string_view::npos ? source : source.substr(context_end + 1), texts);
    }
  }
  return texts;
}

// Each stretch between two tags is a text of its own, so "one <b>two</b>" gives "one " and "two".
// Tags and their attributes are skipped, and an unclosed tag or comment ends the reading with the
// texts found so far.
std::vector<std::string> xml_texts(std::string_view document) {
  std::vector<std::string> texts;
  std::size_t at = 0;
  while (at < document.size()) {
    const std::size_t open = document.find('<', at);
    const std::string_view text = document.substr(at, open == std::string_view::npos ? open : open - at);
    if (!is_blank(text)) texts.push_back(decode_entities(text));
    if (open == std::string_view::npos) break;
    // A comment may contain ">", so it has to be skipped up to its own end mark.
    const bool comment = document.substr(open, 4) == "<!--";
    const std::size_t close = comment ? document.find("-->", open + 4) : document.find('>', open + 1);
    if (close == std::string_view::npos) break;
    at = close + (comment ? 3 : 1);
  }
  return texts;
}

std::vector<std::string> fortune_texts(std::string_view file) {
  std::vector<std::string> texts;
  std::string current;
  std::size_t at = 0;
  while (at < file.size()) {
    std::size_t end = file.find('\n', at);
    if (end == std::string_view::npos) end = file.size();
    std::string_view line = file.substr(at, end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // A line with nothing but "%" ends a saying; a "%" within a line is text.
    if (line == "%") {
      if (!is_blank(current)) texts.push_back(std::move(current));
      // After the move the string's content is unspecified, so it is cleared before the next
      // saying.
      current.clear();
    } else {
      current.append(line).push_back('\n');
    }
    at = end + 1;
  }
  // The last saying needs no "%" line after it.
  if (!is_blank(current)) texts.push_back(std::move(current));
  return texts;
}

ime::Result<std::vector<std::string>> read_corpus_texts(const std::filesystem::path& path,
                                                        CatalogueSide side) {
  IME_TRY_ASSIGN(bytes, read_bytes(path));
  const std::string extension = path.extension().string();
  if (extension == ".mo") {
    auto texts = catalogue_texts(bytes, side);
    if (!texts) return ime::fail(path.string() + ": " + texts.error().message);
    return texts;
  }
  if (extension == ".xml") return xml_texts(bytes);
  return fortune_texts(bytes);
}

}  // namespace tolv::langdata
