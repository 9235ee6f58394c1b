#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tolv::platform {
class InputSources;
}

namespace tolv::app::InputSourceInstaller {

// "--doctor": prints a fixed report on the installed bundle, its IBus input
// source (as the running daemon lists it), keyboard layouts, fonts, language packs and installed engine
// files, the microphone, the screenshot tool and hot keys, a few settings (the phrase file read, never
// repaired), the service endpoint and versions, and a verdict. Changes nothing but where the layout store
// reads layouts from, and reads no keychain item. True when no check failed.
bool runDoctor(platform::InputSources& sources, const std::vector<std::string>& hotkeyLabels,
               std::ostream& out);

}  // namespace tolv::app::InputSourceInstaller
