/*
 * Looks for a tool's bundle and makes it the main one; call it before anything reads
 * Bundle::main(), which would otherwise locate its own.
 */
#include "Platform/Bundle/tool_bundle.h"

#include <cstdio>
#include <string>

#include "Platform/Bundle/bundle.h"

namespace tolv::platform {

bool installToolBundle(const char* program) {
  std::string error;
  auto bundle = Bundle::locateForTool(TOLV_BUILD_FOLDER, TOLV_BUILD_BUNDLE, &error);
  if (!bundle) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return false;
  }
  Bundle::installMain(std::move(*bundle));
  return true;
}

}  // namespace tolv::platform
