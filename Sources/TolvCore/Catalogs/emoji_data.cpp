/*
 * Keeps one parsed catalog for the whole process and answers the category and search calls from
 * it, so whichever of them comes first pays for reading the file. The symbol and kaomoji pages are
 * constant arrays and work without the catalog. A failed read is turned into a short Chinese
 * message and passed to the call that stops the program.
 */
#include "TolvCore/Catalogs/emoji_data.h"

#include <array>

#include "Platform/Bundle/bundle.h"
#include "TolvCore/Catalogs/bundled_resource.h"

namespace tolv::core::EmojiData {
namespace {

// The symbols page, one character each.
constexpr std::array<std::string_view, 93> kSymbols{
    // ASCII punctuation and signs
    ",",
    ".",
    "!",
    "?",
    ";",
    ":",
    "'",
    "\"",
    "(",
    ")",
    "[",
    "]",
    "{",
    "}",
    "@",
    "#",
    "%",
    "&",
    "*",
    "-",
    "_",
    "+",
    "=",
    "/",
    "\\",
    "|",
    "<",
    ">",
    "^",
    "~",
    "`",
    "$",
    // currency
    "€",
    "£",
    // Chinese punctuation
    "，",
    "。",
    "！",
    "？",
    "；",
    "：",
    "、",
    "“",
    "”",
    "‘",
    "’",
    "（",
    "）",
    "《",
    "》",
    "〈",
    "〉",
    "【",
    "】",
    "—",
    "…",
    "·",
    "～",
    // Arabic-script punctuation
    "،",
    "؛",
    "؟",
    "«",
    "»",
    "٪",
    // Tibetan marks
    "༄",
    "༅",
    "།",
    "༎",
    "༈",
    "༉",
    // Mongolian punctuation
    "᠂",
    "᠃",
    "᠅",
    "᠁",
    "᠄",
    // mathematical and other signs
    "±",
    "×",
    "÷",
    "≠",
    "≈",
    "≤",
    "≥",
    "√",
    "∞",
    "°",
    "‰",
    "℃",
    "¥",
    "₮",
    "₸",
    "©",
    "®",
    "™",
    "§",
};
// The kaomoji page.
constexpr std::array<std::string_view, 36> kKaomoji{
    "(^_^)",    "(^o^)",    "(^3^)",     "(>_<)",       "(T_T)",     "(=_=)",   "(@_@)",    "(o_o)",
    "(·_·)",    "(¬_¬)",    "(^_~)",     "(*^▽^*)",     "(≧▽≦)",     "(￣▽￣)", "(´▽`)",    "(°▽°)",
    "(☆_☆)",    "(♥‿♥)",    "(ಠ_ಠ)",     "(ب_ب)",       "ヽ(^o^)ノ", "(~_~;)",  "(;一_一)", "(+_+)",
    "(-_-)zzz", "\\(^▽^)/", "(ノ°▽°)ノ", "¯\\_(ツ)_/¯", "(•‿•)",     "(◕‿◕)",   "(=^·^=)",  "ʕ•ᴥ•ʔ",
    "(ง•̀_•́)ง",  "(╥_╥)",    "(￣o￣)",   "(?_?)",
};

std::string describe(const CatalogError& error) {
  switch (error.kind) {
    case CatalogError::Kind::invalidCategory:
      return "第 " + std::to_string(error.line) + " 行分类无效";
    case CatalogError::Kind::invalidEntry:
      return "第 " + std::to_string(error.line) + " 行条目无效";
    case CatalogError::Kind::emptyCatalog:
      return "没有任何条目";
    case CatalogError::Kind::unreadableFile:
      return "无法读取";
  }
  return {};
}

}  // namespace

const Catalog& shippedCatalog() {
  // A function-local static is initialised once even if several threads arrive together; the
  // latecomers wait until the lambda has returned.
  static const Catalog catalog = [] {
    auto read = Catalog::read(platform::Bundle::main()->resource(kCatalogResource));
    // Must not return: the next line takes the value, which exists only after a successful read.
    if (!read) stopForBrokenResource(kCatalogResource, ResourceError{describe(read.error())});
    return std::move(read).value();
  }();
  return catalog;
}

const std::vector<Category>& categories() { return shippedCatalog().categories(); }

std::vector<std::string> search(std::string_view query, int limit, const Acceptance& accept) {
  return shippedCatalog().search(query, limit, accept);
}

// The span views static storage, so it stays valid while the program runs. The array length is
// written by hand: with fewer strings than 93 the code still compiles and the page ends in empty
// entries.
std::span<const std::string_view> symbols() { return kSymbols; }

std::span<const std::string_view> kaomoji() { return kKaomoji; }

}  // namespace tolv::core::EmojiData
