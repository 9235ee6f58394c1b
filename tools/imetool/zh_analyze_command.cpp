// imetool zh-analyze LANG|FOLDER|LEXICON KEYS [options]: the candidate page of
// Chinese keys as one keystroke gets it, printed as one JSON object with the
// texts the C interface returns: {"candidates":..,"syllables":..,
// "composition":..,"has_more":true|false}.

#include <iostream>
#include <string>
#include <vector>

#include "command.h"
#include "engine/engine/open_engine.h"
#include "language_path.h"
#include "text/utf8.h"
#include "zh_layout_name.h"
#include "zh_page_json.h"

namespace imetool {
namespace {

// Gathers the options into one analysis request, opens the engine for the named lexicon and prints
// the page that zh_page_json makes from both. Options and positional arguments may be mixed, but
// exactly two positionals must remain, the language first and the keys second. The arguments and
// the encoding of the keys are checked before the engine is opened.
constexpr const char* kUsage =
    "zh-analyze LANG|FOLDER|LEXICON KEYS [--layout full|t9|14] [--count N] [--syllables K]   "
    "the candidate page of Chinese keys as JSON";

int run_zh_analyze(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  ime::realtime_product::ZhAnalysisRequest request;
  request.desired_count = 9;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--layout" && has_value) {
      // The increment moves i to the value, so the message below names it through args[i] while
      // arg still refers to the option.
      const auto named = zh_layout_named(args[++i]);
      if (!named) return fail("zh-analyze: unknown layout '" + args[i] + "' (full, t9 or 14)");
      request.layout = *named;
    } else if (arg == "--count" && has_value) {
      if (!parse_number(args[++i], request.desired_count) || request.desired_count == 0)
        return fail("zh-analyze: --count needs a positive number");
    } else if (arg == "--syllables" && has_value) {
      // Zero is accepted here, unlike for --count.
      if (!parse_number(args[++i], request.syllable_top_k))
        return fail("zh-analyze: --syllables needs a number");
    } else if (arg.starts_with("--")) {
      // A known option that stands last, without its value, is refused here as well.
      return fail(std::string("zh-analyze: unexpected argument '") + arg + "'; usage: " + kUsage);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) return fail(std::string("zh-analyze: usage: ") + kUsage);
  // The page repeats the keys in its JSON, which must stay UTF-8.
  if (!ime::utf8::is_valid(positional[1])) return fail("zh-analyze: the keys are not UTF-8 text");
  auto lexicon = tolv::langdata::lexicon_argument(positional[0]);
  if (!lexicon) return fail(lexicon.error().message);
  auto opened = ime::engine::open_engine(*lexicon, 0);
  if (!opened) return fail(opened.error().message);
  // This refers into opened, which has to stay in scope until the page has been made.
  const ime::engine::Engine& engine = opened->engine;
  // An engine can open without Chinese assets, and such a one is turned away before a page is
  // asked of it.
  if (!engine.assets().zh) return fail("zh-analyze: " + positional[0] + " is not a Chinese language folder");

  request.keys = positional[1];
  auto page = tolv::tools::zh_page_json(engine, request);
  if (!page) return fail("zh-analyze: " + page.error().message);
  std::cout << *page << "\n";
  return 0;
}

const Registration kRegistration{{"zh-analyze", kUsage, run_zh_analyze}};

}  // namespace
}  // namespace imetool
