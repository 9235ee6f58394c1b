#include "TolvCore/Foundation/log_redaction.h"

#include <array>
#include <cstddef>

namespace tolv::core {
namespace {

constexpr std::string_view kRedacted = "<redacted>";
// A phone number has at least this many digits; shorter runs (codes, counts,
// lengths, dates) stay readable.
constexpr int kPhoneDigits = 11;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool startsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lower(text[at + i]) != word[i]) return false;
  }
  return true;
}

std::size_t skipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && isBlank(text[at])) ++at;
  return at;
}

// "Bearer <credential>": the credential's characters (RFC 6750's b64token).
std::string maskBearer(std::string_view text) {
  constexpr std::string_view word = "bearer";
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const bool wordStart = i == 0 || !isAlnum(text[i - 1]);
    if (wordStart && startsWithIgnoringCase(text, i, word)) {
      const std::size_t afterWord = i + word.size();
      std::size_t end = skipBlanks(text, afterWord);
      const std::size_t start = end;
      while (end < text.size() &&
             (isAlnum(text[end]) || std::string_view("-._~+/").find(text[end]) != std::string_view::npos)) {
        ++end;
      }
      while (end < text.size() && text[end] == '=') ++end;
      if (start > afterWord && end > start) {
        out.append(text.substr(i, start - i));
        out.append(kRedacted);
        i = end;
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

// The value after a key ending in one of the secret words, with "=" or ":"
// between them, quoted or not.
std::string maskSecretValues(std::string_view text) {
  constexpr std::array<std::string_view, 3> words = {"token", "password", "secret"};
  constexpr std::string_view valueEnds = " \t\r\n\"'&,;}";
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t valueStart = 0;
    for (const auto word : words) {
      if (!startsWithIgnoringCase(text, i, word)) continue;
      std::size_t at = i + word.size();
      // The key must end with the word.
      if (at < text.size() && (isAlnum(text[at]) || text[at] == '_' || text[at] == '-')) continue;
      if (at < text.size() && (text[at] == '"' || text[at] == '\'')) ++at;
      at = skipBlanks(text, at);
      if (at >= text.size() || (text[at] != '=' && text[at] != ':')) continue;
      at = skipBlanks(text, at + 1);
      if (at < text.size() && (text[at] == '"' || text[at] == '\'')) ++at;
      valueStart = at;
      break;
    }
    if (valueStart == 0) {
      out.push_back(text[i++]);
      continue;
    }
    std::size_t end = valueStart;
    while (end < text.size() && valueEnds.find(text[end]) == std::string_view::npos) ++end;
    out.append(text.substr(i, valueStart - i));
    if (end > valueStart) out.append(kRedacted);
    i = end;
  }
  return out;
}

std::string maskPhoneNumbers(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const bool plus = text[i] == '+' && i + 1 < text.size() && isDigit(text[i + 1]);
    const bool runStart = (isDigit(text[i]) || plus) && (i == 0 || !isDigit(text[i - 1]));
    if (!runStart) {
      out.push_back(text[i++]);
      continue;
    }
    std::size_t at = plus ? i + 1 : i;
    std::size_t end = at;
    int digits = 0;
    while (at < text.size()) {
      if (isDigit(text[at])) {
        ++digits;
        end = ++at;
      } else if ((text[at] == ' ' || text[at] == '-') && at + 1 < text.size() && isDigit(text[at + 1])) {
        ++at;
      } else {
        break;
      }
    }
    if (digits >= kPhoneDigits) {
      out.append(kRedacted);
    } else {
      out.append(text.substr(i, end - i));
    }
    i = end;
  }
  return out;
}

}  // namespace

std::string redactLogText(std::string_view text) {
  return maskPhoneNumbers(maskSecretValues(maskBearer(text)));
}

}  // namespace tolv::core
