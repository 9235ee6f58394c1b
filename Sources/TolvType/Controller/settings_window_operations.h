#pragma once

namespace tolv::app {

// Hands the settings window what its model asks of the rest of the program:
// the updater's own check, the input service's self-check and the windows its
// pages open (sign-in, the AI panel, voice input). Called before
// the window is first used.
void provideSettingsWindowOperations();

}  // namespace tolv::app
