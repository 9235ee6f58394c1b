// langdata_build LANG FOLDER SOURCES...: builds one language folder (IMLX
// lexicon, table files, SOURCES.txt and the cache files an open maps) from
// Debian word lists. The build runs it once per language; it replaces the
// folder only when all went well.

#include <iostream>
#include <vector>

#include "language_builders.h"
#include "language_output.h"
#include "staged_folder.h"

namespace {

void print_usage() {
  std::cerr << "usage: langdata_build LANG FOLDER SOURCES...\n";
  for (const auto& builder : tolv::langdata::language_builders())
    std::cerr << "  langdata_build " << builder.code << " FOLDER " << builder.sources << '\n';
}

int fail(const std::string& message) {
  std::cerr << "langdata_build: " << message << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 2) {
    print_usage();
    return 2;
  }
  for (const auto& builder : tolv::langdata::language_builders()) {
    if (builder.code != args[0]) continue;
    if (args.size() != 2 + builder.source_count) {
      print_usage();
      return 2;
    }
    const std::vector<std::filesystem::path> sources(args.begin() + 2, args.end());
    auto folder = tolv::langdata::StagedFolder::create(args[1]);
    if (!folder) return fail(folder.error().message);
    if (auto built = builder.build(sources, *folder); !built)
      return fail(args[0] + ": " + built.error().message);
    if (auto cached = tolv::langdata::write_caches(*folder, args[0]); !cached)
      return fail(args[0] + ": " + cached.error().message);
    if (auto committed = folder->commit(); !committed) return fail(committed.error().message);
    return 0;
  }
  print_usage();
  return 2;
}
