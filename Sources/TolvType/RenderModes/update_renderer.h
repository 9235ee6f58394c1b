#pragma once

#include <span>
#include <string>

namespace tolv::app::UpdateRenderer {

// "--render-update OUTPUT_FOLDER": draws the update prompt in its checking,
// found, downloading, installing, up-to-date and failed phases for a fixed
// release, light and dark, as update-<phase>.png and update-<phase>-dark.png
// in the folder (made with its parents), without asking any update feed.
// Prints nothing. False without a folder, or when any picture was not
// written; a failed picture does not stop the others. Main thread, with the
// widget application made.
bool run(std::span<const std::string> args);

}  // namespace tolv::app::UpdateRenderer
