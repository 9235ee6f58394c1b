/*
 * Turns the JSON Lines text of a probe suite into Probe values, all or nothing. load reads the
 * file and hands its text to parse, which cuts it into lines and passes each one that is not blank
 * to probeOf. The first line that gives no probe ends the work with an error carrying that line,
 * so callers never get part of a suite.
 */
#include "TolvCore/LanguagePacks/probe_suite.h"

#include <optional>

#include "Platform/Files/file_reading.h"
#include "TolvCore/Base/bounded_json.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Base/utf8_validation.h"

namespace tolv::core::ProbeGate {
namespace {

std::optional<Probe> probeOf(std::string_view line) {
  const nlohmann::json json = parseBoundedJson(line);
  // Exactly four members, together with the four names required below, leaves no room for an extra
  // or misspelt key.
  if (!json.is_object() || json.size() != 4) return std::nullopt;
  for (const char* key : {"lang", "op", "arg"}) {
    if (!json.contains(key) || !json[key].is_string()) return std::nullopt;
  }
  if (!json.contains("top") || !json["top"].is_array()) return std::nullopt;
  Probe probe{
      json["lang"].get<std::string>(), json["op"].get<std::string>(), json["arg"].get<std::string>(), {}};
  for (const nlohmann::json& expected : json["top"]) {
    if (!expected.is_string()) return std::nullopt;
    probe.top.push_back(expected.get<std::string>());
  }
  return probe;
}

}  // namespace

std::string LoadError::description() const {
  switch (kind) {
    case Case::unreadable:
      return "金样读不出来: " + message;
    case Case::badLine:
      return "探针行解析失败: " + message;
    case Case::invalidSuite:
      return "金样校验失败：" + message;
  }
  return message;
}

Result<std::vector<Probe>, LoadError> load(const std::filesystem::path& file) {
  const auto text = platform::readFile(file);
  // Text that is not valid UTF-8 counts as unreadable too; the message is the path either way.
  if (!text || !isValidUtf8(*text)) return LoadError{LoadError::Case::unreadable, file.string()};
  return parse(*text);
}

Result<std::vector<Probe>, LoadError> parse(std::string_view text) {
  std::vector<Probe> probes;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string line = trimmingWhitespace(text.substr(0, end));
    // For "a\nb" end is 1 and two bytes go, leaving "b". For that last "b" end + 1 would be 2,
    // past the size, hence the min.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.empty()) continue;
    auto probe = probeOf(line);
    if (!probe) return LoadError{LoadError::Case::badLine, line};
    probes.push_back(std::move(*probe));
  }
  return probes;
}

std::string quotedList(std::span<const std::string> texts) {
  std::string list = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) list += ", ";
    list += "\"" + texts[i] + "\"";
  }
  return list + "]";
}

}  // namespace tolv::core::ProbeGate
