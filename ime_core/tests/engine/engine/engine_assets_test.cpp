/*
 * Checks the list of word ids that the engine's assets keep, sorted by falling unigram value with
 * ties by rising id. Small in-memory word lists are written as lexicons through LanguageFolder and
 * opened as shell engines, and the order is read from assets(), which several engines can share.
 */
#include "engine/engine/engine_assets.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/engine/engine_fixture.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;

TEST(EngineAssetsWordOrder, HighestUnigramFirstAndEqualValuesByAscendingId) {
  struct Case {
    const char* name;
    std::vector<tolv::tools::WordValue> words;
    std::vector<std::uint32_t> order;
  };
  // Ids follow the bytes: a 0, b 1, c 2, d 3, e 4.
  const Case cases[] = {
      {"small values", {{"c", 7}, {"a", 2}, {"e", 7}, {"b", 9}, {"d", 2}}, {1, 2, 4, 0, 3}},
      {"values that differ above 16 bits",
       {{"c", 0x10000}, {"a", 0xFFFF}, {"e", 0x10000}, {"b", 0xFFFFFFFF}, {"d", 0}},
       {1, 2, 4, 0, 3}},
      {"equal high halves", {{"a", 0x20001}, {"b", 0x30000}, {"c", 0x20002}, {"d", 0x2FFFF}, {"e", 0x20001}},
       {1, 3, 2, 0, 4}},
  };
  // In the second case "a" (0xFFFF) must come after "c" (0x10000), which a comparison of the low
  // 16 bits would reverse. The third case needs those low bits to rank "d", "c" and "a".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LanguageFolder folder;
    const Engine engine = folder.shell("zh", c.words);
    EXPECT_EQ(engine.assets().word_order(), c.order);
  }
}

TEST(EngineAssetsWordOrder, AnEmptyLexiconHasAnEmptyOrder) {
  LanguageFolder folder;
  EXPECT_TRUE(folder.shell("zh", {}).assets().word_order().empty());
}

TEST(EngineAssetsWordOrder, IsBuiltOnceForEveryViewAndThread) {
  LanguageFolder folder;
  const Engine engine = folder.shell("zh", {{"a", 1}, {"b", 2}});
  const Engine view = Engine::from_shared_assets(engine.shared_assets());
  std::vector<const std::vector<std::uint32_t>*> seen(4);
  std::vector<std::thread> threads;
  // Each thread writes its own slot of a vector sized beforehand, and the slots are read after the
  // joins. Equal addresses prove one shared list, not just equal contents.
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] { seen[i] = &(i % 2 ? view : engine).assets().word_order(); });
  for (std::thread& thread : threads) thread.join();
  for (const auto* order : seen) EXPECT_EQ(order, seen[0]);
  EXPECT_EQ(*seen[0], (std::vector<std::uint32_t>{1, 0}));
}

}  // namespace
}  // namespace ime::engine
