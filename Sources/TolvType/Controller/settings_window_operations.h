#pragma once

namespace tolv::app {

// Hands the settings window what its model asks of the rest of the program:
// the updater's own check and the input service's self-check. Called before
// the window is first used.
void provideSettingsWindowOperations();

}  // namespace tolv::app
