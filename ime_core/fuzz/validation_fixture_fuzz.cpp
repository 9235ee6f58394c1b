// Fuzz target of the validation fixture text. The whole input is a fixture
// applied to a Chinese engine twice: both runs must end alike and leave the
// same personal state, so that the reset before a fixture forgets everything
// a fixture can set, mounted model included. A fixture that applies starts
// with a mode line, and every field that decodes as a text decodes to valid
// UTF-8 of half its length.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/engine/engine.h"
#include "engine/zh_prediction/validation_support/fixture.h"
#include "fuzz_support.h"
#include "lexicon_writer.h"
#include "text/utf8.h"

namespace {

using namespace ime;
using zh_prediction::validation_support::configure_fixture;

engine::Engine& chinese_engine() {
  static engine::Engine engine = [] {
    const auto path = tolv::fuzz::scratch().path() / "zh.imlx";
    tolv::tools::LexiconSource source;
    source.lang = "zh";
    source.words = {{"中", 3}, {"中国", 2}, {"国", 1}};
    FUZZ_REQUIRE(tolv::tools::write_lexicon_file(path, source).ok());
    auto lexicon = format::Lexicon::open(path);
    FUZZ_REQUIRE(lexicon.ok());
    return engine::Engine::create(std::move(lexicon).value());
  }();
  return engine;
}

// Doubles by their bits, so that NaN payloads compare too.
using Counts = std::map<std::string, std::uint64_t>;

Counts bits_of(const std::unordered_map<std::string, double>& counts) {
  Counts out;
  for (const auto& [key, count] : counts) out.emplace(key, std::bit_cast<std::uint64_t>(count));
  return out;
}

struct PersonalState {
  std::optional<std::string> error;
  std::uint64_t gamma = 0;
  bool mounted = false;
  Counts model_pairs;
  std::uint64_t model_n = 0;
  Counts runtime_pairs;
  std::uint64_t runtime_n = 0;
  Counts recent_words;
  Counts recent_pairs;
  std::uint64_t cache_n = 0;

  friend bool operator==(const PersonalState&, const PersonalState&) = default;
};

PersonalState apply(engine::Engine& engine, std::string_view fixture) {
  PersonalState state;
  const Status applied = configure_fixture(engine, fixture, std::nullopt);
  if (!applied.ok()) state.error = applied.error().message;
  state.gamma = std::bit_cast<std::uint64_t>(engine.cache_gamma());
  if (const user_model::UserModel* model = engine.user()) {
    state.mounted = true;
    state.model_pairs = bits_of(model->model().personal_pairs.flat());
    state.model_n = std::bit_cast<std::uint64_t>(model->model().n);
  }
  const engine::EngineRuntime& runtime = engine.runtime();
  state.runtime_pairs = bits_of(runtime.personal.pairs.flat());
  state.runtime_n = std::bit_cast<std::uint64_t>(runtime.personal.learned);
  state.recent_words = bits_of(runtime.cache.words);
  state.recent_pairs = bits_of(runtime.cache.pairs);
  state.cache_n = std::bit_cast<std::uint64_t>(runtime.cache.total);
  return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view fixture = tolv::fuzz::text_of(data, size);
  engine::Engine& engine = chinese_engine();
  const PersonalState first = apply(engine, fixture);
  FUZZ_REQUIRE(apply(engine, fixture) == first);
  if (!first.error) FUZZ_REQUIRE(fixture.starts_with("mode\t"));

  for (std::size_t start = 0; start <= fixture.size();) {
    const std::size_t end = std::min(fixture.find_first_of("\t\n", start), fixture.size());
    const std::string_view field = fixture.substr(start, end - start);
    const Result<std::string> text = configure_fixture.text(field);
    if (text.ok()) FUZZ_REQUIRE(text->size() * 2 == field.size() && utf8::is_valid(*text));
    start = end + 1;
  }
  return 0;
}
