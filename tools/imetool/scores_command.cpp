// imetool model-scores and imetool fuzzy-prefixes: what the engine of a
// language folder scores after context tokens, and which misspelt and
// mistyped alternatives it tries for a query, for checking rankings by hand.
// Numbers are printed as the shortest text that reads back as the same
// double.

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command.h"
#include "engine/engine/open_engine.h"
#include "language_path.h"
#include "number_text.h"

namespace imetool {
namespace {

// Both commands go through the same two steps: parse takes out the shared options and leaves the
// positional arguments in rest, then open makes an engine from the first of them with the recall
// flags set. Each command passes parse a lambda for its own options, and reads what follows the
// folder as tokens or as the query. The usage texts serve both the command list and the error
// messages.
constexpr const char* kModelScoresUsage =
    "model-scores [--no-checksum] [--recall MASK] [--base] [--top N] LANG|DIR/CODE.imlx [TOKEN]...   "
    "the language model's next-word scores after the context tokens (oldest first, \"<s>\" the sentence "
    "start), best first; --base without the number and stem fall-backs";
constexpr const char* kFuzzyPrefixesUsage =
    "fuzzy-prefixes [--no-checksum] [--recall MASK] [--wide] LANG|DIR/CODE.imlx QUERY   the alternatives "
    "of a typed query with their costs, in the order completion (or, --wide, correction) gets them";

// What both commands read before their own arguments.
struct EngineOptions {
  std::uint32_t open_flags = 0;
  // Empty means the engine keeps the flags it was opened with, which differs from a given mask of
  // 0.
  std::optional<std::uint32_t> recall;
  // The folder comes first, then the command's own arguments.
  std::vector<std::string> rest;
};

// Takes the shared options out of the arguments; `own` takes a command's
// own option at the index and returns whether it knew it.
template <class Own>
std::optional<EngineOptions> parse(const std::vector<std::string>& args, Own own) {
  EngineOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--no-checksum") {
      options.open_flags |= ime::engine::kOpenSkipChecksum;
    } else if (arg == "--recall" && i + 1 < args.size()) {
      std::uint32_t mask = 0;
      if (!parse_number(args[++i], mask)) return std::nullopt;
      options.recall = mask;
    } else if (arg.starts_with("--")) {
      // The index goes to the lambda by reference, so an option with a value can step over that
      // value. An option that neither side knows ends the parse.
      if (!own(args, i)) return std::nullopt;
    } else {
      options.rest.push_back(arg);
    }
  }
  // At least the folder must be there, because open reads the front of this list without a check
  // of its own.
  if (options.rest.empty()) return std::nullopt;
  return options;
}

// Reports its own failure, so callers just return 1 when they get nothing.
std::optional<ime::engine::Engine> open(const std::string& command, const EngineOptions& options) {
  auto lexicon = tolv::langdata::lexicon_argument(options.rest.front());
  if (!lexicon) {
    fail(command + ": " + lexicon.error().message);
    return std::nullopt;
  }
  auto opened = ime::engine::open_engine(*lexicon, options.open_flags);
  if (!opened) {
    fail(command + ": " + opened.error().message);
    return std::nullopt;
  }
  // The engine is moved out because opened ends with this function. The recall flags are set here,
  // before the callers hold it as const.
  ime::engine::Engine engine = std::move(opened->engine);
  if (options.recall) engine.set_recall_flags(*options.recall);
  return engine;
}

int run_model_scores(const std::vector<std::string>& args) {
  bool base = false;
  std::size_t top = 20;
  const auto options = parse(args, [&](const std::vector<std::string>& all, std::size_t& i) {
    if (all[i] == "--base") {
      base = true;
      return true;
    }
    // The order of the tests matters: i moves only once the option has matched and a value is
    // known to follow. A closing "--top" gives false and so the usage message.
    return all[i] == "--top" && i + 1 < all.size() && parse_number(all[++i], top);
  });
  if (!options) return fail("usage: imetool " + std::string(kModelScoresUsage));
  const auto engine = open("model-scores", *options);
  if (!engine) return 1;

  const std::vector<std::string> tokens(options->rest.begin() + 1, options->rest.end());
  const auto scores = base ? engine->model_scores_base(tokens) : engine->model_scores(tokens);
  std::vector<std::pair<std::string, double>> ranked(scores.begin(), scores.end());
  // Equal scores are ordered by word, so the list does not depend on the order in which the engine
  // returned them.
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    return a.first < b.first;
  });
  std::cout << ranked.size() << (base ? " base scores" : " scores") << '\n';
  // Cut only after the count is printed: with 300 scores and --top 5 the heading says 300 and five
  // rows follow.
  if (ranked.size() > top) ranked.resize(top);
  for (const auto& [word, score] : ranked) std::cout << shortest(score) << '\t' << word << '\n';
  return 0;
}

int run_fuzzy_prefixes(const std::vector<std::string>& args) {
  bool wide = false;
  const auto options = parse(args, [&](const std::vector<std::string>& all, std::size_t& i) {
    if (all[i] != "--wide") return false;
    wide = true;
    return true;
  });
  // Exactly the folder and one query, so a query of several words must come as one argument.
  if (!options || options->rest.size() != 2)
    return fail("usage: imetool " + std::string(kFuzzyPrefixesUsage));
  const auto engine = open("fuzzy-prefixes", *options);
  if (!engine) return 1;

  const auto prefixes = engine->fuzzy_prefixes_budget(options->rest[1], wide);
  std::cout << prefixes.size() << " prefixes\n";
  // Printed in the order received, without sorting, because that order is part of what is being
  // checked.
  for (const auto& [text, cost] : prefixes) std::cout << shortest(cost) << '\t' << text << '\n';
  return 0;
}

const Registration kModelScores{{"model-scores", kModelScoresUsage, run_model_scores}};
const Registration kFuzzyPrefixes{{"fuzzy-prefixes", kFuzzyPrefixesUsage, run_fuzzy_prefixes}};

}  // namespace
}  // namespace imetool
