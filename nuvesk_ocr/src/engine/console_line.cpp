#include "engine/console_line.h"

#include <cstdio>
#include <string>

namespace nuvesk::ocr {
namespace {

// One write per line, so lines of several threads do not interleave.
void WriteLine(std::FILE* stream, std::string_view text) {
  std::string line(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

}  // namespace

void PrintLine(std::string_view text) { WriteLine(stdout, text); }
void PrintErrorLine(std::string_view text) { WriteLine(stderr, text); }

}  // namespace nuvesk::ocr
