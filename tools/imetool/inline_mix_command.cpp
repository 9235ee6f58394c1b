// imetool inline-mix [REQUEST]: prints the inline mix's plan for a JSON
// request, given as the argument or, without one (or as "-"), on standard
// input; a bad request is refused with the reader's description.

#include <iostream>
#include <iterator>
#include <string>

#include "command.h"
#include "engine/inline_mix/plan.h"

namespace imetool {
namespace {

int run_inline_mix(const std::vector<std::string>& args) {
  if (args.size() > 1) return fail("inline-mix: one request at most");
  std::string request;
  if (args.empty() || args[0] == "-") {
    request.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    if (std::cin.bad()) return fail("inline-mix: cannot read standard input");
  } else {
    request = args[0];
  }
  const ime::Result<std::string> plan = ime::inline_mix::plan_json(request);
  if (!plan) return fail(plan.error().message);
  std::cout << *plan << '\n';
  return 0;
}

const Registration kRegistration{
    {"inline-mix", "inline-mix [REQUEST|-]   plan of English words and emoji for a JSON request",
     run_inline_mix}};

}  // namespace
}  // namespace imetool
