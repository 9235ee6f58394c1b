#pragma once

#include <ostream>
#include <span>
#include <string>

// Draws the translation window off screen, always light, in its text, voice
// and image modes with fixed sample content, into PNG files:
// "--render-translate <dir>".
namespace tolv::app::TranslateRenderer {

// `args` are the arguments after the flag: the output folder; the others
// are ignored. True when every picture was written; false without a folder.
bool run(std::span<const std::string> args, std::ostream& out);

}  // namespace tolv::app::TranslateRenderer
