/*
 * Pins the byte layout of a KeyedBlock and the checks made on opening one. Blocks are built
 * through Builder by block_of, then either read back through view or damaged one field at a time
 * to see that view refuses them. The u32 helpers reach into the raw bytes, so a change of layout
 * must be matched by the offsets here.
 */
#include "base/keyed_block.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/little_endian.h"

namespace ime {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Entries must be listed in strictly ascending key order, since Builder::add ends the process
// otherwise.
Bytes block_of(std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
  KeyedBlock::Builder builder;
  for (const auto& [key, value] : entries) builder.add(key, value);
  return builder.finish();
}

std::uint32_t u32_at(const Bytes& bytes, std::size_t at) { return load_le<std::uint32_t>(bytes.data() + at); }

// Writes the low byte first, matching load_le: the value 1 becomes 01 00 00 00.
void set_u32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(KeyedBlock, LaysEntriesOutAsDescribedAndFindsThemInPlace) {
  const Bytes bytes = block_of({{"", "e"}, {"a", ""}, {"ab", "xy"}, {"b", "z"}});
  // Header, then the starts of four keys and of their values.
  EXPECT_EQ(u32_at(bytes, 0), 4u);
  EXPECT_EQ(u32_at(bytes, 4), 4u) << "key bytes";
  EXPECT_EQ(u32_at(bytes, 8), 4u) << "value bytes";
  EXPECT_EQ(u32_at(bytes, 12), 0u);
  // A 16-byte header, two tables of five 4-byte starts (one more than the entries, to close the
  // last), four key bytes and four value bytes: 64 in all.
  EXPECT_EQ(bytes.size(), 16u + 2 * 4 * 5 + 4 + 4);
  EXPECT_EQ(u32_at(bytes, 16 + 4 * 4), 4u) << "the last key start is the key bytes' length";

  const auto view = KeyedBlock::view(bytes);
  ASSERT_TRUE(view);
  ASSERT_EQ(view->size(), 4u);
  EXPECT_EQ(view->key(0), "");
  EXPECT_EQ(view->key(2), "ab");
  EXPECT_EQ(view->value_text(2), "xy");
  EXPECT_EQ(view->find(""), 0u) << "the empty key sorts first";
  EXPECT_EQ(view->find("ab"), 2u);
  EXPECT_EQ(view->find("abc"), std::nullopt) << "a longer query than a stored key that begins it";
  EXPECT_EQ(view->find("aa"), std::nullopt);
  // `get` gives empty bytes both for an empty value and for a missing key; `find` tells the two
  // apart.
  EXPECT_TRUE(view->get("a").empty()) << "an empty value";
  EXPECT_TRUE(view->get("c").empty()) << "a missing key";
  EXPECT_EQ(view->get("b").size(), 1u);

  const auto empty = KeyedBlock::view(KeyedBlock::Builder().finish());
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 0u);
  EXPECT_EQ(empty->find(""), std::nullopt);
}

TEST(KeyedBlock, RefusesABlockWhoseLayoutDoesNotHold) {
  const Bytes good = block_of({{"a", "1"}, {"b", "22"}, {"c", "333"}});
  ASSERT_TRUE(KeyedBlock::view(good));
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
  };
  // Header 16 bytes; key starts at 16 (four of them), value starts at 32.
  const Case cases[] = {
      {"shorter than its header", [](Bytes& b) { b.resize(15); }},
      {"a byte short", [](Bytes& b) { b.pop_back(); }},
      {"a byte beyond its parts", [](Bytes& b) { b.push_back(0); }},
      {"reserved word set", [](Bytes& b) { set_u32(b, 12, 1); }},
      {"more entries than starts", [](Bytes& b) { set_u32(b, 0, 4); }},
      {"first key start not 0", [](Bytes& b) { set_u32(b, 16, 1); }},
      {"last key start not the key bytes", [](Bytes& b) { set_u32(b, 16 + 12, 2); }},
      {"key starts running backwards", [](Bytes& b) { set_u32(b, 16 + 4, 2), set_u32(b, 16 + 8, 1); }},
      {"value starts running backwards", [](Bytes& b) { set_u32(b, 32 + 4, 3), set_u32(b, 32 + 8, 2); }},
      {"keys out of order", [](Bytes& b) { std::swap(b[48], b[49]); }},
      {"two equal keys", [](Bytes& b) { b[49] = 'a'; }},
  };
  // In the good block the keys lie at 48 to 50 and the values follow from 51. The backwards cases
  // leave the first and last starts correct, so only a check of neighbouring starts can catch
  // them: the key starts become 0, 2, 1, 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes damaged = good;
    c.damage(damaged);
    EXPECT_FALSE(KeyedBlock::view(damaged));
  }
}

TEST(KeyedBlock, KeysOutOfOrderAreACallerError) {
  KeyedBlock::Builder builder;
  builder.add("b", std::string_view());
  // EXPECT_DEATH runs the call in a child process, so the builder here still holds just "b" and
  // the next check really meets an equal key.
  EXPECT_DEATH(builder.add("a", std::string_view()), "out of order");
  EXPECT_DEATH(builder.add("b", std::string_view()), "out of order");
}

}  // namespace
}  // namespace ime
