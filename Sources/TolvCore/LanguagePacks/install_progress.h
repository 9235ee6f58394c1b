#pragma once

#include <functional>
#include <string>

#include "TolvCore/Base/language.h"

namespace tolv::core::PackInstaller {

// A step of an install, reported synchronously on the installing thread.
struct Progress {
  Language language;
  int index = 0;  // 1-based position in installAll; 0 inside one install
  int total = 0;  // languages in installAll; 0 inside one install
  std::string stage;

  bool operator==(const Progress&) const = default;
};

using ProgressCallback = std::function<void(const Progress&)>;

}  // namespace tolv::core::PackInstaller
