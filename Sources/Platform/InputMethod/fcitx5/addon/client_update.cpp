/*
 * Turns the service's raw wire messages into typed values, or into nothing when a check fails.
 * readUpdate picks the checks by kind and hands candidate lists to candidatePage; readMenu builds
 * the menu in one pass, resolving each item's parent among the entries already accepted. No state
 * is kept between calls, and one bad row, label or menu item refuses the whole list or menu.
 */
#include "Platform/InputMethod/fcitx5/addon/client_update.h"

#include <algorithm>
#include <string_view>

#include <fcitx-utils/utf8.h>

namespace tolv::fcitx5addon {
namespace {

using platform::fcitx5::UpdateKind;
using platform::fcitx5::WireUpdate;

// The largest key symbol X defines (Unicode symbols end at 0x110ffff + 0x1000000).
constexpr std::uint32_t kLastKeysym = 0x1fffffff;

// Bytes of the first `characters` characters of well-formed `text`; all of
// it when it is shorter.
int bytesOfCharacters(const std::string& text, std::int64_t characters) {
  // The count is capped at the text's length so that the byte walk never runs past the end. With
  // "añb", 2 characters give 3 bytes and 9 characters give all 4.
  const auto length = static_cast<std::int64_t>(fcitx::utf8::length(text));
  return fcitx::utf8::ncharByteLength(text.begin(), static_cast<std::size_t>(std::min(characters, length)));
}

bool fits(const std::string& text, std::size_t longest) {
  // The size is compared first, so an overlong text is refused without being scanned.
  return text.size() <= longest && fcitx::utf8::validate(text);
}

std::optional<ClientUpdate> candidatePage(const WireUpdate& update) {
  // Comes before the range checks: with no rows, the page size and cursor don't matter.
  if (update.rows.empty()) return HideCandidates{};
  if (update.rows.size() > kMostRows || update.first < 1 || update.first > kLargestPage) return std::nullopt;
  // The sign is tested before the cast, which would turn a negative cursor into a huge index.
  if (update.second < 0 || static_cast<std::size_t>(update.second) >= update.rows.size()) return std::nullopt;
  if (update.labels.size() > static_cast<std::size_t>(update.first)) return std::nullopt;
  const auto fitsRow = [](const std::string& text) { return fits(text, kLongestRow); };
  if (!std::ranges::all_of(update.rows, fitsRow) || !std::ranges::all_of(update.labels, fitsRow))
    return std::nullopt;
  return CandidatePage{update.rows,
                       update.labels,
                       update.first,
                       update.second,
                       (update.flags & platform::fcitx5::kCursorVisible) != 0,
                       (update.flags & platform::fcitx5::kVertical) != 0,
                       (update.flags & platform::fcitx5::kMoreRows) != 0};
}

// Numbers of at most four digits joined by dots.
bool wellFormedKey(std::string_view key) {
  // Digits of the current number. "1.12" passes; "1..2" fails at the second dot, "12345" at its
  // fifth digit, and "1." or an empty key at the final test.
  std::size_t digits = 0;
  for (const char character : key) {
    if (character == '.') {
      if (digits == 0) return false;
      digits = 0;
    } else if (character >= '0' && character <= '9' && ++digits <= 4) {
      continue;
    } else {
      return false;
    }
  }
  return digits > 0;
}

}  // namespace

std::optional<std::vector<MenuEntry>> readMenu(const std::vector<platform::fcitx5::WireMenuItem>& items) {
  if (items.size() > kMostMenuItems) return std::nullopt;
  std::vector<MenuEntry> entries;
  for (const auto& item : items) {
    if (!wellFormedKey(item.key) || !fits(item.title, kLongestRow) ||
        static_cast<std::size_t>(std::ranges::count(item.key, '.')) >= kDeepestMenu)
      return std::nullopt;
    const auto keyed = [&](std::string_view key) {
      return std::ranges::find_if(entries, [&](const MenuEntry& entry) { return entry.key == key; });
    };
    if (keyed(item.key) != entries.end()) return std::nullopt;
    MenuEntry entry{item.key,
                    item.title,
                    (item.flags & platform::fcitx5::kMenuItemChecked) != 0,
                    (item.flags & platform::fcitx5::kMenuItemSeparator) != 0,
                    (item.flags & platform::fcitx5::kMenuItemChoosable) != 0,
                    std::nullopt};
    if (const auto dot = item.key.rfind('.'); dot != std::string::npos) {
      // The parent's key is all before the last dot: "1.2" for "1.2.3".
      const auto parent = keyed(std::string_view(item.key).substr(0, dot));
      if (parent == entries.end()) return std::nullopt;
      // Kept as an index, which stays valid while the vector grows and once it is returned.
      entry.parent = static_cast<std::size_t>(parent - entries.begin());
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<ClientUpdate> readUpdate(const WireUpdate& update) {
  const bool textFits = fits(update.text, kLongestText);
  switch (static_cast<UpdateKind>(update.kind)) {
    case UpdateKind::commit:
      // An empty commit is refused, whereas an empty preedit passes since it ends the composition.
      if (!textFits || update.text.empty()) return std::nullopt;
      return Commit{update.text};
    case UpdateKind::deleteSurrounding:
      // The offset may lie on either side of the caret, but the count must be positive, which also
      // makes the cast to unsigned keep its value.
      if (update.second <= 0 || update.second > kLongestDeletion || update.first < -kLongestDeletion ||
          update.first > kLongestDeletion)
        return std::nullopt;
      return DeleteSurrounding{update.first, static_cast<unsigned>(update.second)};
    case UpdateKind::preedit:
      if (!textFits) return std::nullopt;
      // A negative caret counts as 0.
      return Preedit{update.text, bytesOfCharacters(update.text, std::max<std::int64_t>(update.first, 0))};
    case UpdateKind::showCandidates:
      return candidatePage(update);
    case UpdateKind::hideCandidates:
      return HideCandidates{};
    case UpdateKind::forwardKey:
      if (update.first <= 0 || static_cast<std::uint32_t>(update.first) > kLastKeysym) return std::nullopt;
      return ForwardKey{static_cast<std::uint32_t>(update.first)};
  }
  // Reached when the kind matches none of the cases.
  return std::nullopt;
}

}  // namespace tolv::fcitx5addon
