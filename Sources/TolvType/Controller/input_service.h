#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "Platform/InputMethod/input_framework.h"
#include "Platform/InputMethod/input_method_server.h"

namespace tolv::platform {
class Bundle;
class InputSources;
struct IBusComponentInfo;
}  // namespace tolv::platform

namespace tolv::app {

// The input-method service: the program started without a mode. It sets up
// layouts, fonts and the interface language, serves the session's
// input-method framework (fcitx5 when it runs, else the IBus daemon) with
// one input controller per input context and runs the main loop. Returns the
// exit status: 1 when the bundle lacks its connection name or identifier, or the
// server cannot be created; 0 when the loop ends.
int runInputService(int argc, char** argv);

// What the service does before it serves anyone, in a running application:
// checks the bundle and sets up layouts, fonts and the interface language.
// The current language's engine loads once a client comes. The connection
// name, or none (logged) when the bundle lacks it or its identifier.
std::optional<std::string> prepareInputService();
// Points the key layouts at the bundle's "layouts" and syncs them with the
// settings, registers the bundled fonts and applies the interface language:
// what the service and the settings application both need.
void prepareLayoutsFontsAndLanguage();
// Makes the input controller of each client connection; the first starts
// loading the current language's engine.
platform::InputMethodServer::ControllerFactory inputControllerFactory();

// How the service appears on the IBus bus: a component named by the
// bundle's connection name offering an engine per language and the one
// engine of every language, named by the bundle identifier, started by
// `program` (LanguageSources).
platform::IBusComponentInfo inputSourceComponent(const platform::Bundle& bundle,
                                                 const std::filesystem::path& program);

// The desktop's input sources as the installer and the self-check see them:
// on fcitx5 the add-on's input method in fcitx5's groups, elsewhere the
// engines of the IBus component file a bundle's registration writes.
platform::InputSources& desktopInputSources();

// The framework the process serves, asked once: the service's host and the
// installer's input sources follow it.
platform::InputFramework servedFramework();

// Whether the desktop lists one of TolvType's input sources as enabled; none
// when it cannot tell. Asks IBus's daemon nothing: the daemon may be
// waiting for this very process.
std::optional<bool> ownSourceEnabled();

// Gives the process's windows TolvType's desktop file name (Wayland's
// application id) and icon, so that the desktop shows them as TolvType's.
void identifyWindowsAsTolvType();

}  // namespace tolv::app
