/*
 * Reads the text of a desktop entry file into the name, icon, programs and visibility of an
 * application. entryGroup() first turns the main group into a map of unescaped values;
 * parseDesktopEntry() then picks from that map, with localeSuffixes() choosing the translated name
 * and programOf() cutting commands down to a program name. Text that describes no named
 * application gives no value.
 */
#include "Platform/Desktop/desktop_entry.h"

#include <algorithm>
#include <map>

namespace tolv::platform {
namespace {

constexpr std::string_view kGroup = "[Desktop Entry]";
constexpr std::string_view kSuffix = ".desktop";

// Dropping "\r" lets files with Windows line ends parse alike. Text of blanks alone gives an empty
// view, so the search for the last character always finds one.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The keys of the "[Desktop Entry]" group, values unescaped of "\s", "\n",
// "\t", "\r" and "\\"; none when the text has no such group.
std::optional<std::map<std::string, std::string, std::less<>>> entryGroup(std::string_view text) {
  // Stays without a value until the group's header is seen, which tells a missing group from an
  // empty one.
  std::optional<std::map<std::string, std::string, std::less<>>> keys;
  bool inGroup = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const auto line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Only the first such group counts; later groups are actions.
      if (inGroup) break;
      // Groups ahead of the wanted one are passed over, as their lines meet `inGroup` false.
      inGroup = line == kGroup;
      if (inGroup) keys.emplace();
      continue;
    }
    const auto equals = line.find('=');
    if (!inGroup || equals == std::string_view::npos) continue;
    std::string value;
    const auto raw = trimmed(line.substr(equals + 1));
    for (std::size_t i = 0; i < raw.size(); ++i) {
      // A lone backslash at the very end has nothing to escape and is kept.
      if (raw[i] != '\\' || i + 1 == raw.size()) {
        value += raw[i];
        continue;
      }
      // Steps past the backslash, so the escaped character is not read twice: "a\\sb" gives
      // "a\sb", not a blank. An unknown escape keeps its character and loses the backslash.
      switch (raw[++i]) {
        case 's':
          value += ' ';
          break;
        case 'n':
          value += '\n';
          break;
        case 't':
          value += '\t';
          break;
        case 'r':
          value += '\r';
          break;
        default:
          value += raw[i];
      }
    }
    // The first of two equal keys wins. `keys` has a value here, since `inGroup` becomes true only
    // together with it.
    keys->try_emplace(std::string(trimmed(line.substr(0, equals))), std::move(value));
  }
  return keys;
}

// The file name of the program a command line starts, past "env" and its
// variable assignments; quotes around the program are dropped.
std::string programOf(std::string_view command) {
  // Takes one word per round: "env LANG=C /usr/bin/foo %U" skips "env" and "LANG=C", then gives
  // "foo".
  while (!command.empty()) {
    command = trimmed(command);
    std::string_view word;
    if (!command.empty() && command.front() == '"') {
      const auto close = command.find('"', 1);
      // Without a closing quote the rest of the command is the word. A quoted path may hold
      // blanks.
      word = command.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
      command = close == std::string_view::npos ? std::string_view() : command.substr(close + 1);
    } else {
      const auto space = command.find_first_of(" \t");
      word = command.substr(0, space);
      command = space == std::string_view::npos ? std::string_view() : command.substr(space);
    }
    const auto slash = word.rfind('/');
    const auto program = slash == std::string_view::npos ? word : word.substr(slash + 1);
    if (program == "env" || word.find('=') != std::string_view::npos) continue;
    return std::string(program);
  }
  // Reached when the command is empty or holds only "env" and assignments; the caller then adds no
  // program.
  return {};
}

bool isTrue(const std::map<std::string, std::string, std::less<>>& keys, std::string_view key) {
  const auto found = keys.find(key);
  return found != keys.end() && found->second == "true";
}

// "zh-Hans-CN" as the locale suffixes a desktop file uses: "zh_CN", "zh".
std::vector<std::string> localeSuffixes(std::string_view tag) {
  // "zh-Hans-CN" splits into "zh", "Hans" and "CN"; the script is left out of the suffixes. A tag
  // such as "en" gives "en" alone.
  std::vector<std::string> parts;
  while (!tag.empty()) {
    const auto dash = tag.find_first_of("-_");
    parts.emplace_back(tag.substr(0, dash));
    tag = dash == std::string_view::npos ? std::string_view() : tag.substr(dash + 1);
  }
  if (parts.empty()) return {};
  std::vector<std::string> suffixes;
  // The region is the last part of two letters (a script has four).
  if (parts.size() > 1 && parts.back().size() == 2) suffixes.push_back(parts.front() + "_" + parts.back());
  suffixes.push_back(parts.front());
  return suffixes;
}

}  // namespace

std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, std::span<const std::string> languages) {
  const auto keys = entryGroup(text);
  if (!keys) return std::nullopt;
  const auto type = keys->find("Type");
  const auto name = keys->find("Name");
  // Links and folders have other types and are refused, as is an application without an
  // untranslated name.
  if (type == keys->end() || type->second != "Application" || name == keys->end()) return std::nullopt;
  DesktopEntry entry;
  entry.name = name->second;
  // The order of `languages` outranks exactness: for "de-AT" then "fr", "Name[de]" beats
  // "Name[fr]". Within one language the suffix with the region is tried first. Without a match the
  // plain name stays.
  for (const auto& language : languages) {
    bool found = false;
    for (const auto& suffix : localeSuffixes(language)) {
      const auto localised = keys->find("Name[" + suffix + "]");
      if (localised == keys->end()) continue;
      entry.name = localised->second;
      found = true;
      break;
    }
    if (found) break;
  }
  if (const auto icon = keys->find("Icon"); icon != keys->end()) entry.icon = icon->second;
  // The program of "Exec" comes first. "Exec=/usr/bin/foo %U" with "TryExec=foo" gives a single
  // "foo".
  for (const auto* key : {"Exec", "TryExec"}) {
    const auto command = keys->find(key);
    if (command == keys->end()) continue;
    auto program = programOf(command->second);
    if (!program.empty() &&
        std::find(entry.programs.begin(), entry.programs.end(), program) == entry.programs.end())
      entry.programs.push_back(std::move(program));
  }
  // Either key hides the entry, and only the exact value "true" counts.
  entry.shown = !isTrue(*keys, "NoDisplay") && !isTrue(*keys, "Hidden");
  return entry;
}

std::optional<std::string> desktopFileIdentifier(std::string_view fileName) {
  // The name must be longer than the suffix, so ".desktop" alone gives no empty identifier;
  // "org.example.desktop" gives "org.example".
  if (fileName.size() <= kSuffix.size() || !fileName.ends_with(kSuffix)) return std::nullopt;
  return std::string(fileName.substr(0, fileName.size() - kSuffix.size()));
}

}  // namespace tolv::platform
