// imetool mvf [--table FILE] FROM TO CODEPOINTS...: converts traditional
// Mongolian between Unicode and Menksoft codes, and from either into the GB
// 2010 or Android presentation forms or the Latin key codes. Text goes in and
// comes out as hexadecimal code points.

#include <fstream>
#include <iostream>
#include <sstream>

#include "code_point_text.h"
#include "command.h"
#include "mongolian/gb2010/gb2010.h"
#include "mongolian/menksoft/menksoft.h"

namespace imetool {
namespace {

// Every conversion goes through one Unicode string: Menksoft input is turned into it first, and
// the branch for TO makes its output from it. The one exception is Menksoft to Menksoft. An
// optional table is loaded into the GB 2010 code before anything is converted. FROM and TO are
// both checked before the code points are parsed, so a wrong name is reported ahead of wrong text.
constexpr std::string_view kForms = "unicode, menksoft, gb2010, android or latin";

int run_mvf(const std::vector<std::string>& all_args) {
  std::vector<std::string> args = all_args;
  // The option counts only in first place. It is erased with its value so that FROM and TO sit at
  // 0 and 1 either way: "--table t unicode latin 1820" becomes "unicode latin 1820".
  if (args.size() >= 2 && args[0] == "--table") {
    std::ifstream in(args[1], std::ios::binary);
    if (!in) return fail("mvf: cannot read the GB 2010 table " + args[1]);
    std::ostringstream text;
    text << in.rdbuf();
    ime::gb2010::load_from_str(text.str());
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() < 3) return fail("mvf: usage: mvf [--table FILE] FROM TO CODEPOINTS...");
  const std::string from = args[0];
  const std::string to = args[1];
  if (from != "unicode" && from != "menksoft") return fail("mvf: FROM must be unicode or menksoft");
  if (to != "unicode" && to != "menksoft" && to != "gb2010" && to != "android" && to != "latin") {
    return fail("mvf: TO must be " + std::string(kForms));
  }
  const auto input = parse_code_points({args.begin() + 2, args.end()});
  if (!input) return fail("mvf: the text must be hexadecimal code points, such as 1828 1820");

  std::string unicode = *input;
  if (from == "menksoft") {
    unicode = ime::menksoft::mvf_suffix_sep_to_nnbsp(ime::menksoft::menksoft_to_unicode(*input));
  }
  std::string output;
  if (to == "unicode") {
    output = unicode;
  } else if (to == "menksoft") {
    // Menksoft input is handed back as parsed, not rebuilt from the Unicode string.
    output = from == "menksoft" ? *input : ime::menksoft::unicode_to_menksoft(unicode);
  } else if (to == "gb2010") {
    output = ime::gb2010::to_gb2010(unicode);
  } else if (to == "android") {
    output = ime::gb2010::to_android(unicode);
  } else {
    // The helper prints for itself and its result is the exit status, so the shared output line
    // below is skipped.
    return print_latin_codes(unicode);
  }
  std::cout << format_code_points(output) << '\n';
  return 0;
}

const Registration kRegistration{
    {"mvf",
     "mvf [--table FILE] FROM TO CODEPOINTS...   convert Mongolian text (unicode, menksoft -> "
     "unicode, menksoft, gb2010, android, latin)",
     run_mvf}};

}  // namespace
}  // namespace imetool
