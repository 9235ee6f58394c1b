#pragma once

#include "TolvCore/Engine/chinese_input_assets.h"

namespace tolv::core::testing {

// Chinese input assets of a stand-in library, for the built zh folder, which
// has no asset file the engine library would take: opening gives a live
// handle whatever the files, attaching leaves the engine as it is, and
// nothing composes.
const ChineseInputFunctions& fakeChineseInput();

}  // namespace tolv::core::testing
