#pragma once

#include "data/model_storage/model_storage.h"

namespace ime::model_storage {

// When set, asked before the work that reaches each step of a staged write:
// an errno value makes that work fail as the system call would, 0 lets it go
// on. Failure tests use it to make any one step of any write fail.
inline int (*write_fault_hook)(WriteStep) = nullptr;

}  // namespace ime::model_storage
