// imetool mvf-codes CODEPOINTS...: the Latin key codes of each word of a
// traditional Mongolian phrase given as hexadecimal code points.

#include "code_point_text.h"
#include "command.h"

namespace imetool {
namespace {

int run_mvf_codes(const std::vector<std::string>& args) {
  if (args.empty()) return fail("mvf-codes: no text given");
  const auto text = parse_code_points(args);
  if (!text) return fail("mvf-codes: the text must be hexadecimal code points, such as 1830 1820 1822 1828");
  return print_latin_codes(*text);
}

const Registration kRegistration{
    {"mvf-codes", "mvf-codes CODEPOINTS...   Latin key codes of each Mongolian word, one line per word",
     run_mvf_codes}};

}  // namespace
}  // namespace imetool
