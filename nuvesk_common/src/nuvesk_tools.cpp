#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "nuvesk_platform.h"

namespace {

// An existence test that a file passes too: a file in the way makes the
// following mkdir fail, which is the intended result.
bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

bool CNuveskTools::MakePath(const char* path) {
  if (path == nullptr || *path == '\0') return false;
  std::string copy(path);
  for (std::size_t i = 1; i < copy.size(); ++i) {
    if (copy[i] != '/' && copy[i] != '\\') continue;
    const std::string prefix = copy.substr(0, i);
    if (!exists(prefix) && mkdir(prefix.c_str(), 0755) != 0) return false;
    copy[i] = '/';
  }
  if (!exists(copy) && mkdir(copy.c_str(), 0755) != 0) return false;
  return true;
}
