// imetool complete|predict|correct LANG|DIR/CODE.imlx [QUERY] [--context WORDS] [--count N]:
// opens a language folder as the engine does and prints the rows of one
// completion, prediction or correction as the JSON that the C interface
// returns for them. WORDS are the context words before the cursor, oldest
// first, separated by spaces.

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "capi/result_json.h"
#include "command.h"
#include "engine/engine/open_engine.h"
#include "language_path.h"

namespace imetool {
namespace {

// Three commands share one runner, and this value tells it which engine call to make and whether a
// typed word is expected. The runner parses the arguments, opens the folder, makes the one call
// and prints its rows as JSON. The registrations at the end bind each command name to its value.
enum class Query { kComplete, kPredict, kCorrect };

struct Request {
  std::string lexicon;
  std::string text;
  std::vector<std::string> context;
  // Stays in force when --count is not given.
  std::uint32_t count = 9;
};

// Splits on runs of white space, so "  a   b " gives "a" and "b", and empty text gives no words.
// The order is kept, as the context is read oldest first.
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string usage(const std::string& name, bool typed) {
  return "usage: imetool " + name + " LANG|DIR/CODE.imlx" + (typed ? " QUERY" : "") +
         " [--context WORDS] [--count N]";
}

int run_query(Query query, const std::string& name, const std::vector<std::string>& args) {
  // Prediction works from the context alone, so it takes one positional argument where the others
  // take two.
  const bool typed = query != Query::kPredict;
  Request request;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--context" && has_value) {
      // A second --context replaces the first and does not add to it.
      request.context = words_of(args[++i]);
    } else if (args[i] == "--count" && has_value) {
      if (!parse_number(args[++i], request.count)) return fail(name + ": --count takes a number");
    } else if (args[i].starts_with("--")) {
      return fail(usage(name, typed));
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != (typed ? 2u : 1u)) return fail(usage(name, typed));
  request.lexicon = positional[0];
  if (typed) request.text = positional[1];

  auto lexicon = tolv::langdata::lexicon_argument(request.lexicon);
  if (!lexicon) return fail(lexicon.error().message);
  // With no flags set this run does not ask for cache files to be written, unlike the open
  // command, and checksums are not skipped.
  auto opened = ime::engine::open_engine(*lexicon, 0);
  if (!opened) return fail(opened.error().message);
  // Refers into opened, which must live until the rows are made.
  const ime::engine::Engine& engine = opened->engine;
  ime::engine::CandidateList rows;
  switch (query) {
    case Query::kComplete:
      rows = engine.complete(request.text, request.context, request.count);
      break;
    case Query::kPredict:
      rows = engine.predict(request.context, request.count);
      break;
    case Query::kCorrect:
      rows = engine.correct(request.text, request.context, request.count);
      break;
  }
  std::cout << ime::capi::to_json(rows) << '\n';
  return 0;
}

// The registry calls a command with its arguments alone, so a small lambda supplies the query kind
// and the name used in messages.
const Registration kComplete{
    {"complete",
     "complete LANG|DIR/CODE.imlx QUERY [--context WORDS] [--count N]   how the typed "
     "word may end, as completion JSON rows",
     [](const std::vector<std::string>& args) { return run_query(Query::kComplete, "complete", args); }}};
const Registration kPredict{
    {"predict",
     "predict LANG|DIR/CODE.imlx [--context WORDS] [--count N]   the words that may follow "
     "the context, as prediction JSON rows",
     [](const std::vector<std::string>& args) { return run_query(Query::kPredict, "predict", args); }}};
const Registration kCorrect{
    {"correct",
     "correct LANG|DIR/CODE.imlx QUERY [--context WORDS] [--count N]   corrections of the "
     "typed word, as correction JSON rows",
     [](const std::vector<std::string>& args) { return run_query(Query::kCorrect, "correct", args); }}};

}  // namespace
}  // namespace imetool
