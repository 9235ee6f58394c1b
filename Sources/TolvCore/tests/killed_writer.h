#pragma once

#include <functional>

#include "Platform/tests/Files/test_files.h"

namespace tolv::core::testing {

// Runs `write` in a forked child that is killed (SIGKILL) once a file write
// has filled its temporary file and before it renames it. True when the
// child died there, leaving that temporary file behind.
bool killedMidWrite(const std::function<void()>& write);

// Killed writers are checked by what they leave in the folder.
using platform::testing::namesIn;

}  // namespace tolv::core::testing
