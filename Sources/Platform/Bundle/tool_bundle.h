#pragma once

namespace tolv::platform {

// Makes the bundle of a developer tool the process's main bundle: the folder
// TOLV_BUNDLE names or one found around the executable, else, for a tool run
// from the build tree, the bundle laid out in that build. Without one it says
// on standard error, after `program` and a colon, what is missing, and gives
// false: a tool never reads or draws from a bundle it does not have.
bool installToolBundle(const char* program);

}  // namespace tolv::platform
