/*
 * Reads a JSON keyboard layout into a KeyLayout and answers what a key types. KeyLayout::load
 * reads the file, parses it and hands the root object to decode, whose small readers throw
 * DecodeFault at the first wrong shape. load catches that fault and returns it as a LoadError
 * value, and it also refuses a layout whose stated language is not the requested one. The lookups
 * then work on the filled key map and treat an empty output as none. tibetanSubjoined is
 * independent of the layout and works on UTF-8 bytes.
 */
#include "TolvCore/Session/key_layout.h"

#include <fstream>
#include <sstream>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tolv::core {

namespace {

// A type or shape fault of the file, reported as a decode error.
struct DecodeFault {
  std::string reason;
};

// An absent key yields an undefined QJsonValue, which fails the same test as a number or null, so
// callers wanting a clearer message check for the key first.
std::string string(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isString()) throw DecodeFault{std::string("\"") + key + "\" is not a string"};
  return value.toString().toStdString();
}

// Only an absent key gives none; a key that is present with null or a number still throws through
// string.
std::optional<std::string> optionalString(const QJsonObject& object, const char* key) {
  if (!object.contains(QLatin1String(key))) return std::nullopt;
  return string(object, key);
}

// An absent key means an empty list, but one item that is not a string rejects the whole file.
std::vector<std::string> stringList(const QJsonObject& object, const char* key) {
  std::vector<std::string> result;
  if (!object.contains(QLatin1String(key))) return result;
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isArray()) throw DecodeFault{std::string("\"") + key + "\" is not an array"};
  for (const QJsonValue item : value.toArray()) {
    if (!item.isString())
      throw DecodeFault{std::string("\"") + key + "\" holds a value that is not a string"};
    result.push_back(item.toString().toStdString());
  }
  return result;
}

// Returns the language code through the out parameter because layout.language still holds its
// default here; load sets it once the code has been compared.
KeyLayout decode(const QJsonObject& root, std::string& languageCode) {
  if (!root.contains(QLatin1String("language"))) throw DecodeFault{"\"language\" is missing"};
  languageCode = string(root, "language");
  KeyLayout layout;
  layout.source = optionalString(root, "source").value_or("");
  layout.verifyNotes = stringList(root, "verify");
  if (root.contains(QLatin1String("ascii_passthrough"))) {
    const QJsonValue value = root.value(QLatin1String("ascii_passthrough"));
    if (!value.isBool()) throw DecodeFault{"\"ascii_passthrough\" is not a boolean"};
    layout.asciiPassthrough = value.toBool();
  }
  // The set drops duplicate names, so listing a stack key twice has no effect.
  for (auto& key : stringList(root, "stack_keys")) layout.stackKeys.insert(std::move(key));
  layout.pagePrevKey = optionalString(root, "page_prev");
  layout.pageNextKey = optionalString(root, "page_next");
  layout.pagePrevPunctKey = optionalString(root, "page_prev_punct");
  layout.pageNextPunctKey = optionalString(root, "page_next_punct");
  if (!root.contains(QLatin1String("keys"))) throw DecodeFault{"\"keys\" is missing"};
  const QJsonValue keys = root.value(QLatin1String("keys"));
  if (!keys.isObject()) throw DecodeFault{"\"keys\" is not an object"};
  const QJsonObject keyObjects = keys.toObject();
  for (auto it = keyObjects.begin(); it != keyObjects.end(); ++it) {
    const std::string name = it.key().toStdString();
    if (!it.value().isObject()) throw DecodeFault{"key \"" + name + "\" is not an object"};
    const QJsonObject key = it.value().toObject();
    // Checked here and not left to string, so that the message names the key at fault.
    if (!key.contains(QLatin1String("base"))) throw DecodeFault{"key \"" + name + "\" has no \"base\""};
    layout.keys[name] = KeyOutput{string(key, "base"), optionalString(key, "shift"),
                                  optionalString(key, "level3"), optionalString(key, "level4")};
  }
  return layout;
}

}  // namespace

std::string KeyLayout::LoadError::description() const {
  // std::visit needs a call for each alternative, so a new error type in the variant needs its own
  // overload here.
  struct Describe {
    std::string operator()(const Missing& e) const { return "键位表缺失: " + e.path; }
    std::string operator()(const LanguageMismatch& e) const {
      return "键位表语种不符: 期望 " + e.expected + ", 实为 " + e.got;
    }
    std::string operator()(const Decode& e) const { return "键位表解析失败 " + e.fileName + ": " + e.reason; }
  };
  return std::visit(Describe{}, error);
}

std::variant<KeyLayout, KeyLayout::LoadError> KeyLayout::load(const std::filesystem::path& file,
                                                              Language language) {
  // A folder, a FIFO or a dangling link is no layout file either; reading one
  // would fail as a parse error or block.
  std::error_code error;
  // The overload with an error code returns false for a missing path instead of throwing.
  if (!std::filesystem::is_regular_file(file, error)) return LoadError{Missing{file.string()}};
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream contents;
  // Inserting from an empty file sets the fail state on contents, not on stream, so an empty file
  // passes the next check and ends as a Decode error.
  if (stream) contents << stream.rdbuf();
  if (!stream || stream.bad()) return LoadError{Missing{file.string()}};
  const std::string bytes = contents.str();
  const std::string fileName = file.filename().string();

  QJsonParseError parseError;
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    return LoadError{Decode{fileName, parseError.errorString().toStdString()}};
  }
  if (!document.isObject()) return LoadError{Decode{fileName, "the file is not a JSON object"}};
  std::string fileLanguage;
  KeyLayout layout;
  try {
    layout = decode(document.object(), fileLanguage);
  } catch (const DecodeFault& fault) {
    return LoadError{Decode{fileName, fault.reason}};
  }
  const std::string expected(languageCode(language));
  // Compared after decoding, so a malformed file in the wrong language is reported as Decode, not
  // as LanguageMismatch.
  if (fileLanguage != expected) return LoadError{LanguageMismatch{expected, fileLanguage}};
  layout.language = language;
  return layout;
}

std::optional<std::string> KeyLayout::output(std::string_view keyName, bool shifted) const {
  const auto found = keys.find(std::string(keyName));
  if (found == keys.end()) return std::nullopt;
  // A key without a shift entry types its base when shifted: base "a" alone gives "a" both ways. A
  // shift entry of "" is present, so it wins over the base and the next line turns it into none.
  const std::string& text = found->second.output(shifted);
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> KeyLayout::stackedOutput(std::string_view keyName, bool shifted) const {
  const auto found = keys.find(std::string(keyName));
  if (found == keys.end()) return std::nullopt;
  // Unlike output, this has no fallback between levels: a key with only level3 gives none when
  // shifted.
  const std::optional<std::string>& level = shifted ? found->second.level4 : found->second.level3;
  if (!level || level->empty()) return std::nullopt;
  return level;
}

std::string tibetanSubjoined(std::string_view text) {
  // Every scalar of U+0F40...U+0F69 is three bytes E0 BD 80...E0 BD A9.
  if (text.size() == 3 && static_cast<unsigned char>(text[0]) == 0xE0 &&
      static_cast<unsigned char>(text[1]) == 0xBD) {
    // U+0F42 is E0 BD 82; its last byte 0x82 becomes 0x92 under the lead E0 BE, which is U+0F92.
    // The upper bound 0xA9 becomes 0xB9, still a valid continuation byte.
    const auto last = static_cast<unsigned char>(text[2]);
    if (last >= 0x80 && last <= 0xA9) {
      // +0x50 moves U+0F40...U+0F69 to U+0F90...U+0FB9 (E0 BE 90...E0 BE B9).
      return std::string{"\xE0\xBE"} + static_cast<char>(last + 0x10);
    }
  }
  return std::string(text);
}

}  // namespace tolv::core
