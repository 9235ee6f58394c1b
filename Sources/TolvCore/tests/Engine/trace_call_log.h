#pragma once

#include <string>
#include <vector>

#include <ime_core.h>

// The calls of the engine's choice-trace functions that the engine took, in
// order, as this test program's linker wrappers saw them: "new <keys> ...",
// "publish <row>, <row>...", "select <consumed> as <text>", "undo",
// "edit <kind> <before> to <after>", "prospective <inserted>" and "accept".
namespace tolv::core::testing::TraceCallLog {

std::vector<std::string> entries();
void clear();

}  // namespace tolv::core::testing::TraceCallLog
