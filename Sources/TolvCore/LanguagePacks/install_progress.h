#pragma once

#include <functional>
#include <string>

#include "TolvCore/Base/language.h"

namespace tolv::core::PackInstaller {

// A step of an install, reported synchronously on the installing thread.
struct Progress {
  Language language;
  std::string stage;

  bool operator==(const Progress&) const = default;
};

using ProgressCallback = std::function<void(const Progress&)>;

}  // namespace tolv::core::PackInstaller
