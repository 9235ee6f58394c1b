// Plays a session script (see SessionReplay) from a file or standard input
// and prints the host text, the marked text and the candidate page after
// every line. Exit status 1 when the file cannot be read.
#include <fstream>
#include <iostream>

#include "TolvCore/tests/Session/session_replay.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: tolv_session_replay [SCRIPT]\n";
    return 2;
  }
  tolv::core::testing::SessionReplay replay;
  if (argc == 1) {
    replay.play(std::cin, std::cout);
    return 0;
  }
  std::ifstream script(argv[1]);
  if (!script) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  replay.play(script, std::cout);
  return 0;
}
