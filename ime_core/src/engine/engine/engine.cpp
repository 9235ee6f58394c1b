#include "engine/engine/engine.h"

#include <bit>

#include "base/fatal.h"

namespace ime::engine {

Engine::Engine(std::shared_ptr<EngineAssets> assets)
    : assets_(std::move(assets)),
      runtime_(std::make_shared<EngineRuntime>()),
      overlays_(std::make_shared<OverlaySet>()) {}

Engine Engine::shell(format::Lexicon lexicon, bool fuzzy) {
  auto assets = std::make_shared<EngineAssets>(std::move(lexicon));
  const std::string& lang = assets->lexicon.lang();
  assets->word_separator = lang == "bo" ? "\u0F0B" : " ";
  if (lang == "zh") assets->zh.emplace();
  Engine engine = from_shared_assets(std::move(assets));
  if (!fuzzy) engine.recall_flags_ &= ~1u;
  return engine;
}

Engine Engine::with_flags(format::Lexicon lexicon, bool fuzzy) {
  Engine engine = shell(std::move(lexicon), fuzzy);
  if (!engine.build_main_indexes().ok()) fatal("new engine owns its assets");
  return engine;
}

Engine Engine::from_shared_assets(std::shared_ptr<EngineAssets> assets) { return Engine(std::move(assets)); }

Result<EngineAssets*> Engine::assets_mut() {
  if (assets_.use_count() != 1) return fail(std::string(kAssetsShared));
  return assets_.get();
}

Result<LoadCount> Engine::load_table(const std::filesystem::path& path, CommentLines comments,
                                     const LineTaker& take) {
  IME_TRY_ASSIGN(assets, assets_mut());
  const auto text = read_tsv_text(path);
  if (!text) return LoadCount{};
  EngineAssets& a = *assets;
  return take_lines(*text, comments, [&](std::string_view line) { return take(a, line); });
}

EngineRuntime& Engine::runtime_mut() {
  if (runtime_.use_count() != 1) runtime_ = std::make_shared<EngineRuntime>(*runtime_);
  return *runtime_;
}

bool Engine::same_query_configuration(const Engine& a, const Engine& b) {
  return a.assets_ == b.assets_ && a.overlays_ == b.overlays_ && a.recall_flags_ == b.recall_flags_ &&
         std::bit_cast<std::uint64_t>(a.cache_gamma_) == std::bit_cast<std::uint64_t>(b.cache_gamma_) &&
         a.phrase_in_complete_ == b.phrase_in_complete_;
}

bool Engine::same_query_view(const Engine& a, const Engine& b) {
  return same_query_configuration(a, b) && a.runtime_ == b.runtime_ && a.user_ == b.user_;
}

std::string Engine::phrase_disp(std::uint32_t phrase) const {
  const std::string_view tokens = assets_->lexicon.phrase_tokens(phrase);
  const std::string& separator = assets_->word_separator;
  if (separator == " ") return std::string(tokens);
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = tokens.find(' ', start);
    out += tokens.substr(start, space - start);
    if (space == std::string_view::npos) break;
    out += separator;
    start = space + 1;
  }
  return out;
}

}  // namespace ime::engine
