#pragma once

// Parameter strings of the session and put calls: comma-separated
// key=value pairs. They come from the host application, so the parser
// accepts any bytes and never fails: a malformed segment is skipped.

#include <map>
#include <string>

namespace nuvesk::ocr {

class CNuveskTools {
 public:
  // A copy of `text` without leading and trailing blanks (0x20 only: tabs
  // and line ends are ordinary characters).
  static std::string StringTrim(const std::string& text);
};

// The key-to-value map of one parameter string. Keys compare byte by byte.
// Syntax: the whole string is trimmed of blanks and cut at every comma (no
// escaping); in each segment the first "=" separates key and value, both
// trimmed of blanks. A segment without "=", or whose only "=" ends it,
// contributes nothing; a later pair replaces an earlier one of the same key.
// An empty value counts as absent for every reader but IsKeyExist.
class CNuveskParamParser {
 public:
  CNuveskParamParser() = default;
  virtual ~CNuveskParamParser() = default;

  // Replaces the whole map by the pairs of `text`; null or empty: no pairs.
  void Parser(const char* text);

  // Whether `key` is present. `*value` receives a pointer into the map, valid
  // until the parser is parsed again or destroyed, only when the value is not
  // empty.
  bool GetValue(const char* key, const char** value) const;
  // Whether `key` is present. When its value is not empty, `value` receives
  // it read as a decimal int the way atoi reads (leading white space, a sign,
  // digits up to the first other character, 0 without digits); numbers
  // outside the int range saturate.
  bool GetValue(const char* key, int& value) const;
  bool IsKeyExist(const char* key) const;

 private:
  // The non-empty value of `key`, or null.
  const std::string* NonEmptyValue(const char* key) const;

  std::map<std::string, std::string> values_;
};

}  // namespace nuvesk::ocr
