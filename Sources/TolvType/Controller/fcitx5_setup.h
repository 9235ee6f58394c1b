#pragma once

#include <istream>
#include <ostream>
#include <string_view>

namespace tolv::platform {
class InputSources;
}

// What the installer and the self-check say and offer on an fcitx5 desktop,
// where the input sources are fcitx5's (platform::Fcitx5InputSources); on
// any other the installer's IBus texts stand. The installer never changes
// fcitx5's settings beyond adding TolvType to a group unless the user
// answers yes on the terminal.
namespace tolv::app::InputSourceInstaller {

// "fcitx5" for fcitx5's input sources, else "IBus".
std::string_view frameworkName(platform::InputSources& sources);

// On fcitx5: the guide after an install, the warning naming which Shift
// taps fcitx5's hot keys take (by default the left one: the right one still
// switches TolvType to English), and,
// when `answers` is a terminal, the offer to remove that key (`answers`
// gives the reply). False, printing nothing, elsewhere.
bool printFcitx5PostInstallGuide(platform::InputSources& sources, bool needsManualSetup,
                                 std::istream& answers, bool answersFromTerminal, std::ostream& out);

// With neither IBus nor fcitx5 running, the line after a failed install
// that names both and what each needs. False, printing nothing, when one of
// them runs.
bool printNoInputFrameworkNote(platform::InputSources& sources, std::ostream& out);

// On fcitx5: the closing text of "--uninstall". False, printing nothing,
// elsewhere.
bool printFcitx5UninstallClosing(platform::InputSources& sources, std::ostream& out);

// The self-check's lines on the input-method framework that serves the
// session ("输入法框架: …", naming both IBus and fcitx5 when neither runs),
// and on fcitx5 where its add-on library lies and whether its hot keys take
// the Shift tap. False when no framework runs or fcitx5 has no add-on
// library to load.
bool reportInputFramework(platform::InputSources& sources, std::ostream& out);

}  // namespace tolv::app::InputSourceInstaller
