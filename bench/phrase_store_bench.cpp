// The user phrases: the lookup the input method makes on every keystroke,
// among up to 20,000 phrases (microseconds, growing with the number of
// phrases, not with its square), and the restore of 2,000 phrases from a
// cloud backup.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Phrases/phrase_store.h"

namespace {

namespace fs = std::filesystem;
using tolv::core::PhraseStore;
using tolv::core::UserPhrase;

fs::path freshFolder(const std::string& name) {
  const auto folder = fs::temp_directory_path() / ("phrase-bench-" + std::to_string(getpid())) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// `count` phrases with shortcuts "s0", "s1", ..., of which five, spread over
// the list, answer to "abc" instead; the first of them is pinned.
std::vector<UserPhrase> phrases(std::int64_t count) {
  std::vector<UserPhrase> list;
  const std::int64_t spacing = count / 5;
  for (std::int64_t i = 0; i < count; ++i) {
    const bool matching = i % spacing == 0;
    list.push_back(UserPhrase{"p_" + std::to_string(i), "phrase number " + std::to_string(i),
                              matching ? "abc" : "s" + std::to_string(i), count - i, i == 0, i});
  }
  return list;
}

void BM_MatchAmongPhrases(benchmark::State& state) {
  const auto folder = freshFolder("match");
  tolv::platform::NotificationCenter center;
  PhraseStore store(folder / "user_phrases.json", &center);
  if (store.replaceAll(phrases(state.range(0))) != static_cast<std::size_t>(state.range(0)))
    state.SkipWithError("the phrases were not stored");
  for (auto _ : state) {
    auto found = store.matches("abc", PhraseStore::matchLimit);
    if (found.size() != PhraseStore::matchLimit) state.SkipWithError("wrong matches");
    benchmark::DoNotOptimize(found);
  }
  state.SetComplexityN(state.range(0));
  fs::remove_all(folder.parent_path());
}
BENCHMARK(BM_MatchAmongPhrases)
    ->RangeMultiplier(4)
    ->Range(1'000, 20'000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

// What the restore of a backup does with its phrases: 2,000 phrases into a
// store that already holds 2,000 others.
void BM_RestoreTwoThousandPhrases(benchmark::State& state) {
  auto restored = phrases(2'000);
  for (auto& phrase : restored) phrase.id = "restored_" + phrase.id;
  for (auto _ : state) {
    state.PauseTiming();
    const auto folder = freshFolder("restore");
    tolv::platform::NotificationCenter center;
    PhraseStore store(folder / "user_phrases.json", &center);
    if (!store.replaceAll(phrases(2'000))) state.SkipWithError("the stored phrases were not written");
    state.ResumeTiming();
    if (store.upsertAll(restored) != restored.size()) state.SkipWithError("the phrases were not restored");
  }
  fs::remove_all(fs::temp_directory_path() / ("phrase-bench-" + std::to_string(getpid())));
}
BENCHMARK(BM_RestoreTwoThousandPhrases)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
