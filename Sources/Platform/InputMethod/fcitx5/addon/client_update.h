#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Platform/InputMethod/fcitx5/fcitx5_protocol.h"

// The add-on's reading of the updates the input-method service sends: each
// is checked before fcitx5 sees it, since fcitx5 throws on a candidate index
// out of its list and a client may take any text it is given. An update that
// fails a check is left out, never repaired into something else.
namespace tolv::fcitx5addon {

// Longest text of one commit or preedit, in bytes; of one candidate row.
inline constexpr std::size_t kLongestText = 64 * 1024;
inline constexpr std::size_t kLongestRow = 1024;
// Most rows of one candidate list, and largest page.
inline constexpr std::size_t kMostRows = 4096;
inline constexpr int kLargestPage = 16;
// Most characters one deletion around the caret may name.
inline constexpr std::int32_t kLongestDeletion = 64 * 1024;

struct Commit {
  std::string text;
  friend bool operator==(const Commit&, const Commit&) = default;
};

struct DeleteSurrounding {
  int offset = 0;  // characters from the caret
  unsigned count = 0;
  friend bool operator==(const DeleteSurrounding&, const DeleteSurrounding&) = default;
};

// The composition shown in the client; empty text ends it.
struct Preedit {
  std::string text;
  int caretBytes = 0;  // on a character boundary of `text`
  friend bool operator==(const Preedit&, const Preedit&) = default;
};

// A candidate list: every row, and the page of `pageSize` rows that holds
// `cursor` is the one shown.
struct CandidatePage {
  std::vector<std::string> rows;
  // Labels of the shown page's rows, from its first; at most a page of them.
  std::vector<std::string> labels;
  int pageSize = 1;
  int cursor = 0;  // a row of `rows`
  bool cursorVisible = false;
  bool vertical = false;
  // More rows can come after the last.
  bool moreRows = false;

  int page() const { return cursor / pageSize; }
  friend bool operator==(const CandidatePage&, const CandidatePage&) = default;
};

struct HideCandidates {
  friend bool operator==(const HideCandidates&, const HideCandidates&) = default;
};

// A key sent on to the client (pressed and released), as a caret move.
struct ForwardKey {
  std::uint32_t keysym = 0;
  friend bool operator==(const ForwardKey&, const ForwardKey&) = default;
};

using ClientUpdate =
    std::variant<Commit, DeleteSurrounding, Preedit, CandidatePage, HideCandidates, ForwardKey>;

// One item of the service's input menu as fcitx5 is to show it.
struct MenuEntry {
  std::string key;
  std::string title;
  bool checked = false;
  bool separator = false;
  bool choosable = false;
  // The entry whose submenu holds this one; none at the top.
  std::optional<std::size_t> parent;
  friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// Most items of a menu, and deepest submenu.
inline constexpr std::size_t kMostMenuItems = 256;
inline constexpr std::size_t kDeepestMenu = 3;

// The menu's entries in the service's order, or none when any item fails a
// check: a title that is no UTF-8 or is too long, a key that is not numbers
// joined by dots, is given twice, or names a submenu of an item that did
// not come before it, a menu too large or too deep.
std::optional<std::vector<MenuEntry>> readMenu(const std::vector<platform::fcitx5::WireMenuItem>& items);

// The update, or none when it is of no known kind or fails a check: text
// that is no UTF-8 or is too long, a deletion too large, a list with a page
// size out of 1…16, a cursor outside its rows, more labels than a page, a
// key symbol out of X's range. An empty list hides the candidates. A preedit
// caret past the text's end counts as at its end.
std::optional<ClientUpdate> readUpdate(const platform::fcitx5::WireUpdate& update);

}  // namespace tolv::fcitx5addon
