/*
 * Derives the engine's lookup indexes from its lexicon and installs them in the assets. With at
 * least kMainIndexWorkers workers, five builders run on threads while the calling thread makes the
 * phrase and abbreviation indexes; with fewer, everything runs in turn on the caller. Both paths
 * hand back the same struct, and the index fields are assigned only after the last builder has
 * finished.
 */
#include "base/scoped_worker.h"
#include "engine/engine/engine.h"
#include "engine/engine/main_indexes.h"

namespace ime::engine {
namespace {

struct WorkerResults {
  // build_in_line fills these fields by position, so their order must match that of its braced
  // list.
  FlatStrIdMap prefix_idx;
  NgramSums sums;
  std::vector<aux_cache::Pair> predict_fb;
  MvfSuffixAssets suffix;
  FvsIndexes fvs;
};

// The five slow builders, each on its own scoped worker, joined in start order.
WorkerResults build_on_workers(const format::Lexicon& lexicon, const auto& on_calling_thread) {
  ScopedWorker<FlatStrIdMap> prefix([&] { return build_prefix_idx(lexicon); });
  ScopedWorker<NgramSums> sums([&] { return build_ngram_sums(lexicon); });
  ScopedWorker<std::vector<aux_cache::Pair>> predict([&] { return build_predict_fb(lexicon); });
  ScopedWorker<MvfSuffixAssets> suffix([&] { return build_mvf_suffix_assets(lexicon); });
  ScopedWorker<FvsIndexes> fvs([&] { return build_fvs_idx(lexicon); });
  // Runs before the first join, so that this thread's share of the work overlaps with the workers
  // instead of following them.
  on_calling_thread();
  WorkerResults out;
  out.prefix_idx = prefix.join_or_fatal("prefix_idx 构建线程 panic");
  out.sums = sums.join_or_fatal("ngram_sums 构建线程 panic");
  out.predict_fb = predict.join_or_fatal("predict_fb 构建线程 panic");
  out.suffix = suffix.join_or_fatal("mvf_suffix 构建线程 panic");
  out.fvs = fvs.join_or_fatal("fvs_idx 构建线程 panic");
  return out;
}

WorkerResults build_in_line(const format::Lexicon& lexicon, const auto& on_calling_thread) {
  on_calling_thread();
  return {build_prefix_idx(lexicon), build_ngram_sums(lexicon), build_predict_fb(lexicon),
          build_mvf_suffix_assets(lexicon), build_fvs_idx(lexicon)};
}

}  // namespace

Status Engine::build_main_indexes(std::size_t workers) {
  // A failure here returns before any builder starts.
  IME_TRY_ASSIGN(access, assets_mut());
  EngineAssets& a = *access;
  PhraseIndexes phrases;
  FlatAbbrev abbrev;
  // Fills the two locals by reference, because both build paths take it as a callback without a
  // result.
  const auto on_calling_thread = [&] {
    phrases = build_phrase_idx(a.lexicon, a.word_separator);
    abbrev = build_bo_abbrev(a.lexicon, a.word_separator);
  };
  WorkerResults built = workers >= kMainIndexWorkers ? build_on_workers(a.lexicon, on_calling_thread)
                                                     : build_in_line(a.lexicon, on_calling_thread);
  a.prefix_idx = std::move(built.prefix_idx);
  a.bigram_sums = U64View(std::move(built.sums.bigram));
  a.trigram_sums = U64View(std::move(built.sums.trigram));
  a.predict_fb = PairView(std::move(built.predict_fb));
  a.mvf_suffix_ids = U32View(std::move(built.suffix.suffix_ids));
  a.suffix_fallback = std::move(built.suffix.fallback);
  a.fvs_pairs = FvsView::from_list(built.fvs.pairs);
  a.fvs_idx = std::move(built.fvs.idx);
  a.phrase_head_idx = std::move(phrases.head_idx);
  a.phrase_idx = std::move(phrases.idx);
  a.abbrev_map = std::move(abbrev);
  return {};
}

}  // namespace ime::engine
