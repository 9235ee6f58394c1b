#include "pipeline/arabic_text.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "pipeline/string_utils.h"

namespace nuvesk::ocr::fastdeploy::pipeline {
namespace {

using vision::ocr::SplitChar;

// Signs that keep their order in a line of general Arabic-script text,
// beside the Arabic-Indic digits and printable ASCII.
constexpr std::array<std::string_view, 29> kLeftToRightSigns{"¢", "£", "¤", "¥", "§", "©", "«", "®", "°", "±",
                                                             "·", "»", "×", "÷", "،", "؛", "‘", "’", "“", "”",
                                                             "…", "‰", "‹", "›", "※", "€", "℅", "№", "™"};

// U+0660 .. U+0669 are D9 A0 .. D9 A9 in UTF-8.
bool IsArabicIndicDigit(std::string_view character) {
  return character.size() == 2 && static_cast<unsigned char>(character[0]) == 0xD9 &&
         static_cast<unsigned char>(character[1]) >= 0xA0 && static_cast<unsigned char>(character[1]) <= 0xA9;
}

bool IsLeftToRight(std::string_view character) {
  if (character.size() == 1) return character[0] >= 0x21 && character[0] <= 0x7E;
  return IsArabicIndicDigit(character) ||
         std::find(kLeftToRightSigns.begin(), kLeftToRightSigns.end(), character) != kLeftToRightSigns.end();
}

std::vector<std::string> Characters(const std::string& line) {
  std::vector<std::string> characters;
  SplitChar(line, characters);
  return characters;
}

}  // namespace

std::string ArabicReadingOrder(const std::string& line) {
  // Runs alternate between left-to-right stretches, stored back to front,
  // and other stretches, stored front to back; reading all of it backwards
  // reverses the line but restores the stretches' own order.
  std::vector<std::vector<std::string>> runs;
  bool in_left_to_right = false;
  for (std::string& character : Characters(line)) {
    if (IsLeftToRight(character)) {
      if (in_left_to_right) {
        runs.back().insert(runs.back().begin(), std::move(character));
      } else {
        runs.push_back({std::move(character)});
      }
      in_left_to_right = true;
    } else {
      if (in_left_to_right || runs.empty()) {
        runs.push_back({std::move(character)});
      } else {
        runs.back().push_back(std::move(character));
      }
      in_left_to_right = false;
    }
  }
  std::string out;
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    for (auto character = run->rbegin(); character != run->rend(); ++character) out += *character;
  }
  return out;
}

std::string ArabicQuranReadingOrder(const std::string& line) {
  struct Item {
    std::string text;
    bool digit;
  };
  const std::vector<std::string> characters = Characters(line);
  const std::size_t n = characters.size();
  std::vector<Item> items;
  bool after_space = false;
  bool after_digit = false;
  for (std::size_t k = n; k-- > 0;) {
    const std::string& character = characters[k];
    if (character == " ") {
      if (k != 0 && k != n - 1 && !after_space) items.push_back({" ", false});
      after_space = true;
      after_digit = false;
    } else if (IsArabicIndicDigit(character)) {
      if (!after_space && !after_digit) items.push_back({" ", false});
      items.push_back({character, true});
      after_digit = true;
      after_space = false;
    } else {
      if (after_digit) items.push_back({" ", false});
      items.push_back({character, false});
      after_space = false;
      after_digit = false;
    }
  }
  // The characters were taken from the end, which reverses everything; each
  // digit run is reversed once more to keep its own order.
  std::string out;
  for (std::size_t i = 0; i < items.size();) {
    if (!items[i].digit) {
      out += items[i++].text;
      continue;
    }
    std::size_t end = i;
    while (end < items.size() && items[end].digit) ++end;
    for (std::size_t j = end; j-- > i;) out += items[j].text;
    i = end;
  }
  return out;
}

}  // namespace nuvesk::ocr::fastdeploy::pipeline
