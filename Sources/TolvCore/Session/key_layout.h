#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "TolvCore/Base/language.h"

namespace tolv::core {

// What one key types, unshifted and shifted, and on a layout with a stack
// key what it types after that key: its third level, with Shift its fourth.
struct KeyOutput {
  std::string base;
  std::optional<std::string> shift;
  std::optional<std::string> level3{};
  std::optional<std::string> level4{};

  // The shifted output when asked for and present, else the base.
  const std::string& output(bool shifted) const { return shifted && shift ? *shift : base; }
  bool operator==(const KeyOutput&) const = default;
};

// A keyboard layout file: key names (physical keys, or typed characters with
// ascii passthrough) to their output, and the layout's special keys.
struct KeyLayout {
  struct Missing {
    std::string path;
  };
  struct LanguageMismatch {
    std::string expected;
    std::string got;
  };
  struct Decode {
    std::string fileName;
    std::string reason;
  };
  struct LoadError {
    std::variant<Missing, LanguageMismatch, Decode> error;
    std::string description() const;
  };

  Language language = Language::latin;
  std::string source;
  std::vector<std::string> verifyNotes;
  bool asciiPassthrough = false;
  std::set<std::string> stackKeys;
  std::optional<std::string> pagePrevKey;
  std::optional<std::string> pageNextKey;
  std::optional<std::string> pagePrevPunctKey;
  std::optional<std::string> pageNextPunctKey;
  std::map<std::string, KeyOutput> keys;

  // Reads "<file>" expecting `language`.
  static std::variant<KeyLayout, LoadError> load(const std::filesystem::path& file, Language language);

  // None when the key is not in the layout or types the empty string.
  std::optional<std::string> output(std::string_view keyName, bool shifted) const;
  // What the key types after the stack key; none when that level is absent or empty.
  std::optional<std::string> stackedOutput(std::string_view keyName, bool shifted) const;
  bool isStackKey(std::string_view keyName) const { return stackKeys.contains(std::string(keyName)); }
};

// The subjoined form of a single Tibetan consonant U+0F40...U+0F69; any other
// text comes back unchanged.
std::string tibetanSubjoined(std::string_view text);

}  // namespace tolv::core
