/*
 * Checks how the service's wire data becomes what the add-on applies: readUpdate() for a single
 * update and readMenu() for a whole menu. Each has one test of input that is read, compared with
 * the full expected result, and one of input that yields nothing. The refusals matter because the
 * engine hands whatever passes on to fcitx5 and the client. No bus and no running fcitx5 take
 * part.
 */
#include "Platform/InputMethod/fcitx5/addon/client_update.h"

#include <gtest/gtest.h>

namespace tolv::fcitx5addon {
namespace {

using platform::fcitx5::UpdateKind;
using platform::fcitx5::WireUpdate;

// Builds an update from the values a case cares about. `flags` comes last here, as few cases set
// it, but stands before the rows in WireUpdate. What `first` and `second` mean depends on the
// kind: offset and count of a deletion, page size and cursor of a list, the caret in `first` for a
// preedit, the key symbol in `first` for a forwarded key.
WireUpdate wire(UpdateKind kind, std::string text = {}, std::int32_t first = 0, std::int32_t second = 0,
                std::vector<std::string> rows = {}, std::vector<std::string> labels = {},
                std::uint32_t flags = 0) {
  return {static_cast<std::uint32_t>(kind),
          std::move(text),
          first,
          second,
          flags,
          std::move(rows),
          std::move(labels)};
}

// The wire counts the preedit caret in characters, the result in bytes of UTF-8: in "你a好" caret 2
// lies behind 你 (3 bytes) and a (1 byte), so at byte 4. A caret outside the text is moved to the
// nearer end, 9 in "ni" to 2 and -1 to 0, instead of costing the update. A list without rows reads
// as hidden candidates.
TEST(ClientUpdate, ReadsEveryKindAndPlacesThePreeditCaretOnACharacterBoundary) {
  struct Case {
    const char* name;
    WireUpdate update;
    ClientUpdate expected;
  };
  const Case cases[] = {
      {"a commit", wire(UpdateKind::commit, "你好"), Commit{"你好"}},
      {"a deletion before the caret", wire(UpdateKind::deleteSurrounding, {}, -3, 3),
       DeleteSurrounding{-3, 3}},
      {"a preedit caret after two characters", wire(UpdateKind::preedit, "你a好", 2), Preedit{"你a好", 4}},
      {"a preedit caret past the end", wire(UpdateKind::preedit, "ni", 9), Preedit{"ni", 2}},
      {"a preedit caret before the start", wire(UpdateKind::preedit, "ni", -1), Preedit{"ni", 0}},
      {"an ended preedit", wire(UpdateKind::preedit, ""), Preedit{"", 0}},
      {"a list", wire(UpdateKind::showCandidates, {}, 2, 2, {"a", "b", "c"}, {"1", "2"}, 0b111),
       CandidatePage{{"a", "b", "c"}, {"1", "2"}, 2, 2, true, true, true}},
      {"an empty list", wire(UpdateKind::showCandidates, {}, 9, 0), HideCandidates{}},
      {"hidden candidates", wire(UpdateKind::hideCandidates), HideCandidates{}},
      {"a forwarded key", wire(UpdateKind::forwardKey, {}, 0xff51), ForwardKey{0xff51}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared as optionals, so an update that was refused fails its case without being
    // dereferenced.
    EXPECT_EQ(readUpdate(c.update), std::optional<ClientUpdate>(c.expected));
  }
  const auto page = std::get<CandidatePage>(
      *readUpdate(wire(UpdateKind::showCandidates, {}, 9, 11, std::vector<std::string>(20, "x"))));
  // Pages count from 0: with 9 rows to a page, the cursor at row 11 is on page 11 / 9 = 1.
  EXPECT_EQ(page.page(), 1);
}

// Each case breaks one rule and is otherwise well formed, so a failure points at the rule. Cases
// at a limit go just one past it, which catches a comparison that is off by one. Rows count from
// 0, so with a single row a cursor of 1 is already outside.
TEST(ClientUpdate, LeavesOutWhatFcitxWouldThrowOnOrAClientShouldNotGet) {
  struct Case {
    const char* name;
    WireUpdate update;
  };
  const Case cases[] = {
      {"an unknown kind", wire(static_cast<UpdateKind>(99), "x")},
      {"an empty commit", wire(UpdateKind::commit, "")},
      {"a commit of no UTF-8", wire(UpdateKind::commit, "\xff\xfe")},
      {"a commit of an encoded surrogate", wire(UpdateKind::commit, "\xed\xa0\x80")},
      {"a commit too long", wire(UpdateKind::commit, std::string(kLongestText + 1, 'a'))},
      {"a preedit of a cut character", wire(UpdateKind::preedit, "\xe4\xbd")},
      {"a deletion of nothing", wire(UpdateKind::deleteSurrounding, {}, 0, 0)},
      {"a deletion too large", wire(UpdateKind::deleteSurrounding, {}, 0, kLongestDeletion + 1)},
      {"a deletion too far away", wire(UpdateKind::deleteSurrounding, {}, -kLongestDeletion - 1, 1)},
      {"a page of no rows", wire(UpdateKind::showCandidates, {}, 0, 0, {"a"})},
      {"a page too large", wire(UpdateKind::showCandidates, {}, kLargestPage + 1, 0, {"a"})},
      {"a cursor past the rows", wire(UpdateKind::showCandidates, {}, 9, 1, {"a"})},
      {"a cursor before the rows", wire(UpdateKind::showCandidates, {}, 9, -1, {"a"})},
      {"more labels than a page", wire(UpdateKind::showCandidates, {}, 1, 0, {"a"}, {"1", "2"})},
      {"a row of no UTF-8", wire(UpdateKind::showCandidates, {}, 9, 0, {"\xc0\x80"})},
      {"a row too long", wire(UpdateKind::showCandidates, {}, 9, 0, {std::string(kLongestRow + 1, 'a')})},
      {"too many rows",
       wire(UpdateKind::showCandidates, {}, 9, 0, std::vector<std::string>(kMostRows + 1, "a"))},
      {"no key", wire(UpdateKind::forwardKey, {}, 0)},
      {"a key past X's symbols", wire(UpdateKind::forwardKey, {}, 0x20000000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One bad row costs the whole update, not just that row. The engine logs it and goes on with
    // the other updates of the batch.
    EXPECT_EQ(readUpdate(c.update), std::nullopt);
  }
}

}  // namespace
}  // namespace tolv::fcitx5addon

namespace tolv::fcitx5addon {
namespace {

using platform::fcitx5::kMenuItemChecked;
using platform::fcitx5::kMenuItemChoosable;
using platform::fcitx5::kMenuItemSeparator;
using platform::fcitx5::WireMenuItem;

// The last field of an entry is the index of its parent in the list, not the parent's key: "2.0"
// and "2.1" name index 2, where "2" happens to stand, while "3" stands at index 5.
// ServiceMenu::show() looks up the parent's action by this index.
TEST(ServiceMenu, ReadsItemsWithTheirFlagsAndSubmenusAfterTheirItems) {
  const std::vector<WireMenuItem> items{{"0", "中文", kMenuItemChecked | kMenuItemChoosable},
                                        {"1", "", kMenuItemSeparator},
                                        {"2", "蒙古文编码", 0},
                                        {"2.0", "Unicode", kMenuItemChoosable},
                                        {"2.1", "GB2010", kMenuItemChecked | kMenuItemChoosable},
                                        {"3", "设置", kMenuItemChoosable}};
  const auto menu = readMenu(items);
  // Stops the test here if nothing was read, as the comparison below dereferences the result.
  ASSERT_TRUE(menu);
  const std::vector<MenuEntry> expected{{"0", "中文", true, false, true, std::nullopt},
                                        {"1", "", false, true, false, std::nullopt},
                                        {"2", "蒙古文编码", false, false, false, std::nullopt},
                                        {"2.0", "Unicode", false, false, true, 2},
                                        {"2.1", "GB2010", true, false, true, 2},
                                        {"3", "设置", false, false, true, std::nullopt}};
  EXPECT_EQ(*menu, expected);
  // An empty menu is a valid one, distinct from none: showing it clears the old menu, while a
  // refused one leaves the old menu in place.
  EXPECT_EQ(readMenu({}), std::vector<MenuEntry>{});
}

// Unlike a batch of updates, a menu is taken whole or not at all, so a good item beside a bad one
// is refused with it.
TEST(ServiceMenu, LeavesOutAMenuWithAnyItemFcitxShouldNotShow) {
  const struct {
    const char* name;
    std::vector<WireMenuItem> items;
  } cases[] = {
      {"no UTF-8", {{"0", "\xff", 0}}},
      {"a title too long", {{"0", std::string(kLongestRow + 1, 'a'), 0}}},
      {"an empty key", {{"", "a", 0}}},
      {"a key of no numbers", {{"a", "a", 0}}},
      {"a key ending in a dot", {{"0.", "a", 0}}},
      {"a key given twice", {{"0", "a", 0}, {"0", "b", 0}}},
      {"a submenu before its item", {{"1.0", "a", 0}, {"1", "b", 0}}},
      {"a submenu of no item", {{"0", "a", 0}, {"1.0", "b", 0}}},
      {"too deep", {{"0", "a", 0}, {"0.0", "b", 0}, {"0.0.0", "c", 0}, {"0.0.0.0", "d", 0}}},
      {"too long a number", {{"12345", "a", 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(readMenu(c.items), std::nullopt) << c.name;
  EXPECT_EQ(readMenu(std::vector<WireMenuItem>(kMostMenuItems + 1, {"0", "a", 0})), std::nullopt);
}

}  // namespace
}  // namespace tolv::fcitx5addon
