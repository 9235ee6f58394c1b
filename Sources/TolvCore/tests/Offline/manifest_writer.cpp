// Writes two manifests in turn into the file it is given, without end, until
// it is killed. Says "writing" once it has begun.
#include <cstdio>

#include "TolvCore/tests/Offline/manifest_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const tolv::core::OfflineManifest manifests[] = {tolv::core::testing::largeManifest(1),
                                                   tolv::core::testing::largeManifest(0)};
  std::puts("writing");
  std::fflush(stdout);
  for (unsigned long round = 0;; ++round) {
    if (manifests[round % 2].save(argv[1])) return 1;
  }
}
