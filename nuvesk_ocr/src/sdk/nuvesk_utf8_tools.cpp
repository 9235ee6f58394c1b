#include "sdk/nuvesk_utf8_tools.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace nuvesk::ocr {
namespace {

using Tools = NuveskUtf8Tools;

constexpr char32_t kNoCodePoint = 0xFFFFFFFF;

struct CodePointRange {
  char32_t from;
  char32_t to;
};

constexpr std::array<CodePointRange, 9> kChineseRanges{{
    {0x4E00, 0x9FFF},
    {0x3400, 0x4DBF},
    {0x20000, 0x2A6DF},
    {0x2A700, 0x2B738},
    {0x2B740, 0x2B81D},
    {0x2B820, 0x2CEA1},
    {0x2CEB0, 0x2EBE0},
    {0x30000, 0x3134A},
    {0x3007, 0x3007},
}};

bool is_space(unsigned char b) { return (b >= 0x09 && b <= 0x0D) || b == 0x20; }
bool is_control(unsigned char b) { return b <= 0x1F || b == 0x7F; }
bool is_space_or_control(unsigned char b) { return is_space(b) || is_control(b); }
bool is_letter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// The length a lead byte announces; 0 for a continuation byte.
int lead_length(unsigned char b) {
  if (b < 0x80) return 1;
  if (b < 0xC0) return 0;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  if (b < 0xF8) return 4;
  if (b < 0xFC) return 5;
  return 6;
}

int length_at(const char* text, std::size_t left, bool strict) {
  if (text == nullptr || left == 0) return 0;
  const int length = lead_length(static_cast<unsigned char>(text[0]));
  if (length == 0 || static_cast<std::size_t>(length) > left) return 0;
  for (int i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (strict ? (b < 0x80 || b > 0xBF) : (b & 0x80) == 0) return 0;
  }
  return length;
}

[[noreturn]] void malformed() { throw std::range_error("malformed UTF-8"); }

// Strict UTF-8 to UTF-32: rejects overlong forms, surrogates, code points
// above U+10FFFF, five- and six-byte forms and cut sequences.
std::u32string decode(std::string_view text) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      length = 1;
      cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
      minimum = 0x10000;
    } else {
      malformed();
    }
    if (text.size() - i < static_cast<std::size_t>(length)) malformed();
    for (int k = 1; k < length; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) malformed();
      cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) malformed();
    out.push_back(cp);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

std::u32string decode_up_to_nul(const char* text) { return decode(std::string_view(text)); }

// The delimiter as it is matched: its bytes up to the first NUL.
std::string_view matched_part(const std::string& delimiter) {
  return std::string_view(delimiter.c_str());
}

struct Match {
  std::size_t position = std::string::npos;
  std::size_t length = 0;
};

// The earliest match of any delimiter at or after `from`; on equal
// positions the delimiter listed first wins.
Match find_first(const std::string& s, const std::vector<std::string_view>& delimiters,
                 std::size_t from) {
  Match best;
  for (std::string_view d : delimiters) {
    if (d.empty()) continue;
    const std::size_t at = s.find(d, from);
    if (at < best.position) best = Match{at, d.size()};
  }
  return best;
}

// Calls emit(begin, end) for each item of `s` between delimiter matches.
// An item's end takes in its delimiter when `keep` is set; empty items are
// emitted only when `keep_empty` is set; the rest after the last match is
// emitted when it is not empty.
template <class Emit>
void split_at(const std::string& s, const std::vector<std::string_view>& delimiters, bool keep,
              bool keep_empty, Emit emit) {
  std::size_t pos = 0;
  for (;;) {
    const Match match = find_first(s, delimiters, pos);
    if (match.position == std::string::npos) {
      if (pos < s.size()) emit(pos, s.size());
      return;
    }
    const std::size_t end = match.position + (keep ? match.length : 0);
    if (end > pos || keep_empty) emit(pos, end);
    pos = match.position + match.length;
  }
}

void split_into_strings(const std::string& s, const std::vector<std::string_view>& delimiters,
                        bool keep, bool keep_empty, std::vector<std::string>& out) {
  split_at(s, delimiters, keep, keep_empty,
           [&](std::size_t begin, std::size_t end) { out.push_back(s.substr(begin, end - begin)); });
}

common::Result<bool> unsupported(int line, const char* text) {
  std::printf("%s[%d] unsupport: %s\n", __FILE__, line, text);
  std::fflush(stdout);
  return common::fail(std::string("unsupported script: ") + text);
}

using ScriptTest = common::Result<bool> (*)(char32_t);

common::Result<bool> has_script(const std::string& s, ScriptTest test) {
  const int length = length_at(s.data(), s.size(), false);
  if (length == 0) return false;
  return test(decode(std::string_view(s.data(), static_cast<std::size_t>(length))).front());
}

}  // namespace

int Tools::CharacterLength(const std::string& s, int pos) {
  if (pos < 0 || static_cast<std::size_t>(pos) >= s.size()) return 0;
  return length_at(s.data() + pos, s.size() - static_cast<std::size_t>(pos), true);
}

int Tools::CharacterLength(const char* text, int len) {
  if (len <= 0) return 0;
  return length_at(text, static_cast<std::size_t>(len), false);
}

int Tools::CharacterLength(Iterator first, Iterator last) {
  if (first >= last) return 0;
  return length_at(&*first, static_cast<std::size_t>(last - first), false);
}

int Tools::CharacterCount(const std::string& s) {
  int count = 0;
  for (std::size_t pos = 0; pos < s.size();) {
    const int length = CharacterLength(s, static_cast<int>(pos));
    if (length == 0) {
      ++pos;
      continue;
    }
    pos += static_cast<std::size_t>(length);
    ++count;
  }
  return count;
}

int Tools::CharacterCount(Iterator first, Iterator last) {
  int count = 0;
  while (first < last) {
    const int length = CharacterLength(first, last);
    if (length == 0) {
      ++first;
      continue;
    }
    first += length;
    ++count;
  }
  return count;
}

bool Tools::HasEnglish(const std::string& s) {
  for (unsigned char b : s) {
    if (is_letter(b)) return true;
  }
  return false;
}

bool Tools::HasDigit(const std::string& s) {
  for (unsigned char b : s) {
    if (b >= '0' && b <= '9') return true;
  }
  return false;
}

bool Tools::AllIsUpper(const std::string& s) {
  for (unsigned char b : s) {
    if (b < 'A' || b > 'Z') return false;
  }
  return true;
}

bool Tools::IsChinese(char32_t code_point) {
  for (const CodePointRange& range : kChineseRanges) {
    if (code_point >= range.from && code_point <= range.to) return true;
  }
  return false;
}

bool Tools::HasChinese(const std::string& s) {
  for (std::size_t pos = 0; pos < s.size();) {
    const int length = length_at(s.data() + pos, s.size() - pos, false);
    if (length == 0) return false;
    if (length > 1) {
      const std::u32string cp = decode(std::string_view(s.data() + pos, length));
      if (IsChinese(cp.front())) return true;
    }
    pos += static_cast<std::size_t>(length);
  }
  return false;
}

bool Tools::AllIsChinese(const std::string& s) {
  for (char32_t cp : decode_up_to_nul(s.c_str())) {
    if (!IsChinese(cp)) return false;
  }
  return true;
}

bool Tools::RightIsChinese(const std::string& s) { return RightIsChinese(s.c_str()); }

bool Tools::RightIsChinese(const char* text) {
  if (text == nullptr) return false;
  const std::u32string cps = decode_up_to_nul(text);
  return !cps.empty() && IsChinese(cps.front());
}

char32_t Tools::GetUnicode(const std::string& s) {
  const std::u32string cps = decode_up_to_nul(s.c_str());
  return cps.empty() ? kNoCodePoint : cps.front();
}

common::Result<bool> Tools::HasMonI(const std::string& s) { return has_script(s, IsMonI); }
common::Result<bool> Tools::HasMonO(const std::string& s) { return has_script(s, IsMonO); }
common::Result<bool> Tools::HasUig(const std::string& s) { return has_script(s, IsUig); }
common::Result<bool> Tools::HasKaz(const std::string& s) { return has_script(s, IsKaz); }
common::Result<bool> Tools::HasIii(const std::string& s) { return has_script(s, IsIii); }
common::Result<bool> Tools::HasKor(const std::string& s) { return has_script(s, IsKor); }
common::Result<bool> Tools::HasZha(const std::string& s) { return has_script(s, IsZha); }
common::Result<bool> Tools::HasTib(const std::string& s) { return has_script(s, IsTib); }

common::Result<bool> Tools::IsMonI(char32_t) { return unsupported(__LINE__, "uig is mon func"); }
common::Result<bool> Tools::IsUig(char32_t) { return unsupported(__LINE__, "uig is uig func"); }
common::Result<bool> Tools::IsTib(char32_t) { return unsupported(__LINE__, "tts is tib func"); }
common::Result<bool> Tools::IsMonO(char32_t) { return unsupported(__LINE__, "tts is mon_o func"); }
common::Result<bool> Tools::IsKaz(char32_t) { return unsupported(__LINE__, "tts is kaz func"); }
common::Result<bool> Tools::IsIii(char32_t) { return unsupported(__LINE__, "tts is iii func"); }
common::Result<bool> Tools::IsKor(char32_t) { return unsupported(__LINE__, "tts is kor func"); }
common::Result<bool> Tools::IsZha(char32_t) { return unsupported(__LINE__, "tts is zha func"); }

void Tools::Split(const std::string& s, const std::vector<std::string>& delimiters,
                  std::vector<std::string>& out, bool keep) {
  std::vector<std::string_view> matched;
  for (const std::string& d : delimiters) matched.push_back(matched_part(d));
  split_into_strings(s, matched, keep, false, out);
}

void Tools::Split(const std::string& s, const std::string& delimiter,
                  std::vector<std::string>& out, bool keep) {
  split_into_strings(s, {matched_part(delimiter)}, keep, false, out);
}

void Tools::Split(const std::string& s, const std::string& delimiter, std::vector<Range>& out,
                  bool keep) {
  split_at(s, {matched_part(delimiter)}, keep, false, [&](std::size_t begin, std::size_t end) {
    out.emplace_back(s.begin() + static_cast<std::ptrdiff_t>(begin),
                     s.begin() + static_cast<std::ptrdiff_t>(end));
  });
}

void Tools::SplitWithEmptyItem(const std::string& s, const std::string& delimiter,
                               std::vector<std::string>& out) {
  split_into_strings(s, {matched_part(delimiter)}, false, true, out);
}

void Tools::SplitEmptyItemEnable(const std::string& s, char delimiter,
                                 std::vector<std::string>& out) {
  std::istringstream stream(s);
  std::string item;
  while (std::getline(stream, item, delimiter)) out.push_back(item);
}

void Tools::Split(const std::string& s, std::vector<std::string>& out) {
  for (std::size_t pos = 0; pos < s.size();) {
    const int length = CharacterLength(s, static_cast<int>(pos));
    if (length == 0) {
      ++pos;
      continue;
    }
    out.push_back(s.substr(pos, static_cast<std::size_t>(length)));
    pos += static_cast<std::size_t>(length);
  }
}

void Tools::Split(const std::string& s, std::vector<Range>& out) {
  for (Iterator at = s.begin(); at < s.end();) {
    const int length = CharacterLength(at, s.end());
    if (length == 0) return;
    out.emplace_back(at, at + length);
    at += length;
  }
}

void Tools::SplitByLineBreak(const std::string& s, std::vector<std::string>& out) {
  split_into_strings(s, {"\n", "\r\n"}, false, true, out);
}

void Tools::Trim(std::string& s) {
  std::size_t begin = 0;
  while (begin < s.size() && is_space_or_control(static_cast<unsigned char>(s[begin]))) ++begin;
  std::size_t end = s.size();
  while (end > begin && is_space_or_control(static_cast<unsigned char>(s[end - 1]))) --end;
  s = s.substr(begin, end - begin);
}

void Tools::Trim(const char* text, int& end, int& begin) {
  if (text == nullptr) return;
  while (begin < end && is_space_or_control(static_cast<unsigned char>(text[begin]))) ++begin;
  if (begin == end) return;
  while (end > begin && is_space_or_control(static_cast<unsigned char>(text[end - 1]))) --end;
}

void Tools::TrimRight(std::string& s) {
  while (!s.empty() && is_space_or_control(static_cast<unsigned char>(s.back()))) s.pop_back();
}

void Tools::TrimRightCtrl(std::string& s) {
  while (!s.empty() && is_control(static_cast<unsigned char>(s.back()))) s.pop_back();
}

void Tools::RemoveSpace(std::string& s) {
  std::vector<std::string> items;
  Split(s, " ", items, false);
  s.clear();
  const std::string* previous = nullptr;
  for (const std::string& item : items) {
    if (previous != nullptr && !AllIsChinese(*previous) && !AllIsChinese(item) &&
        (is_letter(static_cast<unsigned char>(previous->back())) ||
         is_letter(static_cast<unsigned char>(item.back())))) {
      s += ' ';
    }
    s += item;
    previous = &item;
  }
}

void Tools::MergeSpaces(std::string& s) {
  std::string merged;
  merged.reserve(s.size());
  for (char c : s) {
    if (c == ' ' && !merged.empty() && merged.back() == ' ') continue;
    merged += c;
  }
  s = std::move(merged);
}

void Tools::MergeSpacesCntrl(std::string& s) {
  std::string merged;
  merged.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    if (!is_space_or_control(static_cast<unsigned char>(s[pos]))) {
      merged += s[pos++];
      continue;
    }
    const char first = s[pos];
    bool has_line_feed = false;
    for (; pos < s.size() && is_space_or_control(static_cast<unsigned char>(s[pos])); ++pos) {
      has_line_feed = has_line_feed || s[pos] == '\n';
    }
    merged += has_line_feed ? '\n' : first;
  }
  s = std::move(merged);
}

void Tools::MergeSpacesCntrl(std::vector<std::string>& items) {
  std::vector<std::string> kept;
  for (std::string& item : items) {
    if (item.empty()) continue;
    if (!kept.empty() && is_space_or_control(static_cast<unsigned char>(item.front())) &&
        is_space_or_control(static_cast<unsigned char>(kept.back().front()))) {
      continue;
    }
    kept.push_back(std::move(item));
  }
  items = std::move(kept);
}

void Tools::RemoveAllSpace(std::string& s) {
  std::erase_if(s, [](char c) { return is_space(static_cast<unsigned char>(c)); });
}

void Tools::RemoveSpaceMidChinese(std::string& s) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t p = s.find(' ', start);
    if (p == std::string::npos) return;
    const int after_length = CharacterLength(s, static_cast<int>(p + 1));
    if (after_length == 0) return;
    std::size_t before_begin = std::string::npos;
    for (std::size_t j = p; j-- > 0;) {
      const int length = length_at(s.data() + j, p - j, false);
      if (length == 0) continue;
      before_begin = j + static_cast<std::size_t>(length) < p ? j + length : j;
      break;
    }
    if (before_begin == std::string::npos) return;
    const std::string before = s.substr(before_begin, p - before_begin);
    const std::string after = s.substr(p + 1, static_cast<std::size_t>(after_length));
    if (AllIsChinese(before) && AllIsChinese(after)) {
      s.erase(p, 1);
      start = p;
    } else {
      start = p + 1;
    }
  }
}

int Tools::LeftWordBeginPos(const std::string& s, int from, int to) {
  if (from < 0 || to < 0 || static_cast<std::size_t>(to) > s.size() ||
      static_cast<std::size_t>(from) >= s.size()) {
    return -1;
  }
  for (int j = to - 1; j >= from; --j) {
    const int length = CharacterLength(s.data() + j, to - j);
    if (length != 0) return j + length < to ? j + length : j;
  }
  return -1;
}

int Tools::LeftWordBeginPos(const std::string& s, int pos) {
  for (int p = pos - 1; p >= 1; --p) {
    if (CharacterLength(s, p) != 0) return p;
  }
  return 0;
}

int Tools::LeftSpaceBeginPos(const std::string& s, int from, int to) {
  if (from < 0 || to < 0 || static_cast<std::size_t>(to) > s.size() ||
      static_cast<std::size_t>(from) >= s.size()) {
    return -1;
  }
  for (int j = to - 1; j >= from; --j) {
    if (is_space(static_cast<unsigned char>(s[static_cast<std::size_t>(j)]))) return j;
  }
  return -1;
}

// Returns the last whole character found, so stray bytes after it are not
// taken for a part of it.
std::string Tools::RightChar(const std::string& s) {
  std::size_t last_pos = 0;
  std::size_t last_length = 0;
  for (std::size_t pos = s.size() < 8 ? 0 : s.size() - 7; pos < s.size();) {
    const int length = CharacterLength(s, static_cast<int>(pos));
    if (length == 0) {
      ++pos;
      continue;
    }
    last_pos = pos;
    last_length = static_cast<std::size_t>(length);
    pos += last_length;
  }
  return s.substr(last_pos, last_length);
}

void Tools::StringReplace(std::string& s, const std::string& from, const std::string& to) {
  if (s.empty() || from.empty()) return;
  for (std::size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos)) {
    s.replace(pos, from.size(), to);
    pos += to.size();
  }
}

void Tools::ReplaceByLineBreak(std::string& s, const std::string& with) {
  StringReplace(s, "\r\n", with);
  StringReplace(s, "\n", with);
}

void Tools::FilterNonUTF8Chars(std::string& s) {
  if (s.empty()) return;
  std::string kept;
  kept.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    const int length = CharacterLength(s, static_cast<int>(pos));
    if (length == 0) {
      ++pos;
      continue;
    }
    const std::string_view character(s.data() + pos, static_cast<std::size_t>(length));
    pos += static_cast<std::size_t>(length);
    try {
      if (decode(character).front() == U'\0') continue;
    } catch (const std::range_error&) {
      continue;
    }
    kept += character;
  }
  if (kept != s) s = std::move(kept);
}

}  // namespace nuvesk::ocr
