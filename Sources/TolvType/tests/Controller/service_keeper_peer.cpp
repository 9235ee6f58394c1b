// A service for the keeper's test: started with "release" or "crash", it
// starts its keeper (the program tolvtype-keeper beside it) and ends on
// purpose or as a crash does, holding a descriptor that it leaves open to
// the programs it starts. Started again by the keeper (with no argument),
// it writes the restart count the keeper gave it and the descriptors it got
// open into the file "restarted" beside it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "TolvType/Controller/service_keeper.h"

int main(int argc, char** argv) {
  namespace keeper = tolv::app::ServiceKeeper;
  const std::filesystem::path self(argv[0]);
  if (argc == 1) {
    std::string open;
    for (int descriptor = 0; descriptor < 64; ++descriptor) {
      if (fcntl(descriptor, F_GETFD) != -1) open += ' ' + std::to_string(descriptor);
    }
    std::ofstream(self.parent_path() / "restarted") << keeper::restartsOfThisProcess() << open;
    return 0;
  }
  // A descriptor the keeper must not keep open for a service that died.
  int left[2];
  if (pipe(left) != 0) return 3;
  if (const auto failure = keeper::keep(self)) return 4;
  if (std::string_view(argv[1]) == "release") keeper::release();
  std::_Exit(1);
}
