#include "TolvCore/Foundation/log_redaction.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace tolv::core {
namespace {

constexpr std::string_view kRedacted = "<redacted>";
// A phone number has at least this many digits; shorter runs (codes, counts,
// lengths, dates) stay readable.
constexpr int kPhoneDigits = 11;

// A key ending in one of these names carries a credential as its value.
constexpr std::array<std::string_view, 9> kSecretKeys = {
    "token", "password", "secret", "secret_key", "api_key", "api-key", "apikey", "authorization", "bearer"};
constexpr std::string_view kAuthorization = "authorization";
// Where an unquoted value ends.
constexpr std::string_view kValueEnds = " \t\r\n\"'&,;}";
// Characters of a token68 credential (RFC 7235) besides letters and digits;
// '=' may only pad its end.
constexpr std::string_view kToken68Marks = "-._~+/";

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAlnum(char c) { return isDigit(c) || isAlpha(c); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isQuote(char c) { return c == '"' || c == '\''; }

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

std::size_t token68End(std::string_view text, std::size_t at) {
  while (at < text.size() && (isAlnum(text[at]) || kToken68Marks.find(text[at]) != std::string_view::npos)) ++at;
  while (at < text.size() && text[at] == '=') ++at;
  return at;
}

std::size_t lineEnd(std::string_view text, std::size_t at) {
  const std::size_t end = text.find_first_of("\r\n", at);
  return end == std::string_view::npos ? text.size() : end;
}

// The end of a quoted value whose opening quote is at `open`: its closing
// quote (a backslash escapes the next character between double quotes), or
// the end of the text when it never closes.
std::size_t closingQuote(std::string_view text, std::size_t open) {
  const char quote = text[open];
  std::size_t at = open + 1;
  while (at < text.size() && text[at] != quote) at += quote == '"' && text[at] == '\\' ? 2 : 1;
  return std::min(at, text.size());
}

std::size_t unquotedValueEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && kValueEnds.find(text[at]) == std::string_view::npos) ++at;
  return at;
}

// Where the credential of an unquoted authorization value starts: after its
// scheme when the first word is one ("Token abc"), else at the value itself.
std::size_t credentialStart(std::string_view text, std::size_t value) {
  std::size_t at = value;
  if (at >= text.size() || !isAlpha(text[at])) return value;
  while (at < text.size() && (isAlnum(text[at]) || text[at] == '-')) ++at;
  const std::size_t next = skipBlanks(text, at);
  const bool schemeThenCredential =
      next > at && next < text.size() && kValueEnds.find(text[next]) == std::string_view::npos;
  return schemeThenCredential ? next : value;
}

// The end of an authorization credential: a token68, or, when parameters
// follow (`username="x", response="…"`, `Credential=…, Signature=…`), the
// rest of the line.
std::size_t credentialEnd(std::string_view text, std::size_t start) {
  const std::size_t end = token68End(text, start);
  if (end == text.size()) return end;
  const bool plain = kValueEnds.find(text[end]) != std::string_view::npos && !isQuote(text[end]) && text[end] != ',';
  return plain ? end : lineEnd(text, end);
}

// The span of a secret value at `at`, when a key ending in a secret name
// starts there; the key, its separator and any quotes stay.
struct SecretValue {
  std::size_t start = 0;
  std::size_t end = 0;
};

std::optional<SecretValue> secretValueAt(std::string_view text, std::size_t at) {
  for (const auto key : kSecretKeys) {
    if (!startsWithIgnoringCase(text, at, key)) continue;
    std::size_t next = at + key.size();
    // The key must end with the name.
    if (next < text.size() && (isAlnum(text[next]) || text[next] == '_' || text[next] == '-')) continue;
    if (next < text.size() && isQuote(text[next])) ++next;
    next = skipBlanks(text, next);
    if (next >= text.size() || (text[next] != '=' && text[next] != ':')) continue;
    next = skipBlanks(text, next + 1);
    if (next < text.size() && isQuote(text[next])) return SecretValue{next + 1, closingQuote(text, next)};
    if (key != kAuthorization) return SecretValue{next, unquotedValueEnd(text, next)};
    const std::size_t start = credentialStart(text, next);
    return SecretValue{start, credentialEnd(text, start)};
  }
  return std::nullopt;
}

// "Bearer <credential>" outside a key: the credential's token68 characters.
std::optional<SecretValue> bearerCredentialAt(std::string_view text, std::size_t at) {
  constexpr std::string_view word = "bearer";
  const bool wordStart = at == 0 || !isAlnum(text[at - 1]);
  if (!wordStart || !startsWithIgnoringCase(text, at, word)) return std::nullopt;
  const std::size_t afterWord = at + word.size();
  const std::size_t start = skipBlanks(text, afterWord);
  const std::size_t end = token68End(text, start);
  if (start == afterWord || end == start) return std::nullopt;
  return SecretValue{start, end};
}

std::string maskSecrets(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto secret = secretValueAt(text, i);
    if (!secret) secret = bearerCredentialAt(text, i);
    if (!secret) {
      out.push_back(text[i++]);
      continue;
    }
    out.append(text.substr(i, secret->start - i));
    if (secret->end > secret->start) out.append(kRedacted);
    i = secret->end;
  }
  return out;
}

bool hasBytes(std::string_view text, std::size_t at, std::string_view bytes) {
  return text.substr(at, bytes.size()) == bytes;
}

// The length of the digit at `at`, ASCII or full-width (U+FF10 to U+FF19);
// 0 for anything else.
std::size_t digitLength(std::string_view text, std::size_t at) {
  if (at < text.size() && isDigit(text[at])) return 1;
  const bool fullWidth = text.size() - at >= 3 && hasBytes(text, at, "\xEF\xBC") &&
                         static_cast<unsigned char>(text[at + 2]) >= 0x90 &&
                         static_cast<unsigned char>(text[at + 2]) <= 0x99;
  return fullWidth ? 3 : 0;
}

bool digitEndsAt(std::string_view text, std::size_t at) {
  return (at >= 1 && isDigit(text[at - 1])) || (at >= 3 && digitLength(text, at - 3) == 3);
}

// The length of a "+" sign, ASCII or full-width, at `at`; 0 for anything else.
std::size_t plusLength(std::string_view text, std::size_t at) {
  if (text[at] == '+') return 1;
  return hasBytes(text, at, "\uFF0B") ? 3 : 0;
}

// The length of one character that may group the digits of a phone number:
// a space, a hyphen, an ideographic space or a full-width hyphen.
std::size_t groupingLength(std::string_view text, std::size_t at) {
  if (text[at] == ' ' || text[at] == '-') return 1;
  return hasBytes(text, at, "\u3000") || hasBytes(text, at, "\uFF0D") ? 3 : 0;
}

std::string maskPhoneNumbers(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t plus = plusLength(text, i);
    const bool runStart = digitLength(text, i + plus) > 0 && !digitEndsAt(text, i);
    if (!runStart) {
      out.push_back(text[i++]);
      continue;
    }
    std::size_t at = i + plus;
    std::size_t end = at;
    int digits = 0;
    while (at < text.size()) {
      if (const std::size_t digit = digitLength(text, at)) {
        ++digits;
        end = at += digit;
        continue;
      }
      std::size_t gap = at;
      while (gap < text.size() && groupingLength(text, gap) > 0) gap += groupingLength(text, gap);
      if (gap == at || gap >= text.size() || digitLength(text, gap) == 0) break;
      at = gap;
    }
    out.append(digits >= kPhoneDigits ? kRedacted : text.substr(i, end - i));
    i = end;
  }
  return out;
}

}  // namespace

std::string redactLogText(std::string_view text) { return maskPhoneNumbers(maskSecrets(text)); }

}  // namespace tolv::core
