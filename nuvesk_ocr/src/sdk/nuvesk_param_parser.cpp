#include "sdk/nuvesk_param_parser.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <string_view>

namespace nuvesk::ocr {
namespace {

constexpr char kBlank = ' ';

int ReadDecimalInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulated as a negative number, whose range includes the int minimum.
  constexpr std::int64_t kMin = std::numeric_limits<int>::min();
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 - (text[i] - '0');
    if (magnitude < kMin) magnitude = kMin - 1;
  }
  if (negative) return magnitude < kMin ? std::numeric_limits<int>::min() : static_cast<int>(magnitude);
  if (-magnitude > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(-magnitude);
}

}  // namespace

std::string CNuveskTools::StringTrim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(kBlank);
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlank);
  return text.substr(first, last - first + 1);
}

void CNuveskParamParser::Parser(const char* text) {
  values_.clear();
  if (text == nullptr) return;
  const std::string whole = CNuveskTools::StringTrim(text);
  std::size_t begin = 0;
  while (begin <= whole.size()) {
    std::size_t end = whole.find(',', begin);
    if (end == std::string::npos) end = whole.size();
    const std::string segment = whole.substr(begin, end - begin);
    const std::size_t equals = segment.find('=');
    if (equals != std::string::npos && equals + 1 < segment.size()) {
      values_[CNuveskTools::StringTrim(segment.substr(0, equals))] =
          CNuveskTools::StringTrim(segment.substr(equals + 1));
    }
    begin = end + 1;
  }
}

const std::string* CNuveskParamParser::NonEmptyValue(const char* key) const {
  if (key == nullptr) return nullptr;
  const auto found = values_.find(key);
  if (found == values_.end() || found->second.empty()) return nullptr;
  return &found->second;
}

bool CNuveskParamParser::GetValue(const char* key, const char** value) const {
  if (!IsKeyExist(key)) return false;
  if (const std::string* text = NonEmptyValue(key); text != nullptr && value != nullptr) {
    *value = text->c_str();
  }
  return true;
}

bool CNuveskParamParser::GetValue(const char* key, int& value) const {
  if (!IsKeyExist(key)) return false;
  if (const std::string* text = NonEmptyValue(key)) value = ReadDecimalInt(*text);
  return true;
}

bool CNuveskParamParser::IsKeyExist(const char* key) const { return key != nullptr && values_.contains(key); }

}  // namespace nuvesk::ocr
