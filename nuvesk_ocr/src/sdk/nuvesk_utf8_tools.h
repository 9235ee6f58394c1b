#pragma once

// Byte-level tools for UTF-8 text in std::string. Positions and lengths are
// byte counts; a returned position of -1 means there is none.

#include <string>
#include <utility>
#include <vector>

#include "nuvesk_result.h"

namespace nuvesk::ocr {

class NuveskUtf8Tools {
 public:
  using Iterator = std::string::const_iterator;
  using Range = std::pair<Iterator, Iterator>;

  // Length of the character at byte `pos`, 0 when none begins there. The
  // string form needs every following byte in 0x80..0xBF; the pointer and
  // iterator forms only need its top bit set. Five- and six-byte lead bytes
  // count, though the decoder below rejects them.
  static int CharacterLength(const std::string& s, int pos);
  static int CharacterLength(const char* text, int len);
  static int CharacterLength(Iterator first, Iterator last);

  // Number of characters; a byte that begins no character is passed over
  // without being counted.
  static int CharacterCount(const std::string& s);
  static int CharacterCount(Iterator first, Iterator last);

  static bool HasEnglish(const std::string& s);
  static bool HasDigit(const std::string& s);
  // True when every byte is A..Z (and for the empty string).
  static bool AllIsUpper(const std::string& s);

  // The decoding functions below throw std::range_error on malformed UTF-8
  // (overlong forms, surrogates, code points over U+10FFFF, five- and
  // six-byte forms, cut sequences). Those that decode "the text" stop at its
  // first NUL byte.
  static bool IsChinese(char32_t code_point);
  static bool HasChinese(const std::string& s);
  static bool AllIsChinese(const std::string& s);
  // Whether the first character is Chinese; false for an empty text or null.
  static bool RightIsChinese(const std::string& s);
  static bool RightIsChinese(const char* text);
  // The first code point, 0xFFFFFFFF for an empty text.
  static char32_t GetUnicode(const std::string& s);

  // Tests for scripts this library does not support. The Is forms always
  // fail, with a line on standard output; the Has forms fail the same way
  // for a text that begins with a character, and give false otherwise.
  static common::Result<bool> HasMonI(const std::string& s);
  static common::Result<bool> HasMonO(const std::string& s);
  static common::Result<bool> HasUig(const std::string& s);
  static common::Result<bool> HasKaz(const std::string& s);
  static common::Result<bool> HasIii(const std::string& s);
  static common::Result<bool> HasKor(const std::string& s);
  static common::Result<bool> HasZha(const std::string& s);
  static common::Result<bool> HasTib(const std::string& s);
  static common::Result<bool> IsMonI(char32_t code_point);
  static common::Result<bool> IsMonO(char32_t code_point);
  static common::Result<bool> IsUig(char32_t code_point);
  static common::Result<bool> IsKaz(char32_t code_point);
  static common::Result<bool> IsIii(char32_t code_point);
  static common::Result<bool> IsKor(char32_t code_point);
  static common::Result<bool> IsZha(char32_t code_point);
  static common::Result<bool> IsTib(char32_t code_point);

  // Delimiter splits append to `out`. Delimiters count up to their first
  // NUL; an empty delimiter never matches. Empty items are skipped (with
  // `keep`, each item ends with the delimiter that closed it), and a text
  // ending with a delimiter gives no empty last item.
  static void Split(const std::string& s, const std::vector<std::string>& delimiters,
                    std::vector<std::string>& out, bool keep);
  static void Split(const std::string& s, const std::string& delimiter,
                    std::vector<std::string>& out, bool keep);
  static void Split(const std::string& s, const std::string& delimiter, std::vector<Range>& out,
                    bool keep);
  // Keeps empty items, a leading one included.
  static void SplitWithEmptyItem(const std::string& s, const std::string& delimiter,
                                 std::vector<std::string>& out);
  // Items read as lines ended by `delimiter`; nothing for an empty text.
  static void SplitEmptyItemEnable(const std::string& s, char delimiter,
                                   std::vector<std::string>& out);
  // One string per character; bytes that begin none are passed over.
  static void Split(const std::string& s, std::vector<std::string>& out);
  // One range per character (loose lengths), up to the first byte that
  // begins none.
  static void Split(const std::string& s, std::vector<Range>& out);
  // Splits at "\n" and "\r\n", keeping empty items; a lone CR stays.
  static void SplitByLineBreak(const std::string& s, std::vector<std::string>& out);

  // Trimming of space (0x09..0x0D, 0x20) and control (0x00..0x1F, 0x7F)
  // bytes. The pointer form narrows [begin, end) of `text`.
  static void Trim(std::string& s);
  static void Trim(const char* text, int& end, int& begin);
  static void TrimRight(std::string& s);
  static void TrimRightCtrl(std::string& s);

  // Drops spaces between items, keeping one where a Latin letter ends either
  // neighbour and neither is all Chinese.
  static void RemoveSpace(std::string& s);
  // Removes every 0x20 that follows a 0x20.
  static void MergeSpaces(std::string& s);
  // Each run of space or control bytes becomes a line feed when it holds
  // one, else its first byte.
  static void MergeSpacesCntrl(std::string& s);
  // Removes empty entries, and entries beginning with a space or control
  // byte right after a kept entry that also does.
  static void MergeSpacesCntrl(std::vector<std::string>& items);
  static void RemoveAllSpace(std::string& s);
  // Removes spaces between two Chinese characters, up to the first space
  // lacking a character on either side.
  static void RemoveSpaceMidChinese(std::string& s);

  // Positions in [from, to); -1 for a negative or out-of-range bound.
  static int LeftWordBeginPos(const std::string& s, int from, int to);
  // The last position before `pos` (and after 0) where a character begins;
  // 0 when there is none.
  static int LeftWordBeginPos(const std::string& s, int pos);
  static int LeftSpaceBeginPos(const std::string& s, int from, int to);
  // The last character of the text, empty when none is found.
  static std::string RightChar(const std::string& s);

  // Replaces every non-overlapping `from`, left to right, never searching
  // the inserted text again.
  static void StringReplace(std::string& s, const std::string& from, const std::string& to);
  // Replaces "\r\n", then "\n", by `with`.
  static void ReplaceByLineBreak(std::string& s, const std::string& with);
  // Drops bytes that begin no character, characters the decoder rejects and
  // U+0000.
  static void FilterNonUTF8Chars(std::string& s);
};

}  // namespace nuvesk::ocr
