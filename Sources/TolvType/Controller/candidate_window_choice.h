#pragma once

#include "TolvCore/Base/candidate_skin.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Settings/settings_enumerations.h"

namespace tolv::app {

// What decides where a list of candidates shows.
struct CandidateWindowSituation {
  core::CandidateWindow choice = core::CandidateWindow::automatic;
  core::Language language = core::Language::mvf;
  core::CandidateSkin skin = core::CandidateSkin::paper;
  // The host can show the list itself (the desktop runs a candidate panel,
  // or the application draws candidates).
  bool hostShowsLists = false;
  bool waylandSession = false;
  // The host's own panel is where its users look for candidates (fcitx5's).
  bool hostPanelPreferred = false;
  // The client tells where its caret is on the screen (one of a Wayland
  // compositor's text input does not).
  bool caretOnScreen = true;
  // TolvType's own windows can show at all (not on a Wayland session without X).
  bool ownWindowMayShow = true;
};

// Whether candidates show in TolvType's own window rather than in the
// host's: always where the host cannot show them, never where the own window
// cannot show or cannot be placed at the caret (the client tells no place on
// the screen), and for what a desktop's panel cannot draw (traditional
// Mongolian columns, a skin other than the factory one); else the user's
// choice, where the automatic choice is the desktop's panel on a Wayland
// session (on which the own window cannot be placed at the caret) and where
// the host prefers its own panel, and the own window elsewhere.
bool showsCandidatesInOwnWindow(const CandidateWindowSituation& situation);

}  // namespace tolv::app
