#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QTemporaryDir>

#include "Platform/InputMethod/input_method_event.h"
#include "Platform/InputMethod/input_method_server.h"
#include "Platform/InputMethod/scripted_text_field.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Session/key_layout_store.h"
#include "TolvCore/tests/recording_log.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/CandidatePanel/candidate_panel.h"
#include "TolvType/CandidatePanel/composition_window.h"
#include "TolvType/Controller/active_client.h"
#include "TolvType/Controller/latin_mode.h"
#include "TolvType/Controller/tolv_input_controller.h"
#include "TolvType/Hud/hint_bar.h"
#include "TolvType/tests/Controller/fake_application_focus.h"

namespace tolv::core {
class EngineRegistry;
}  // namespace tolv::core

namespace tolv::app::testing {

// Input controllers on an input-method server of their own, fed by scripted
// text fields, over the test's settings, a manual main queue, a candidate
// panel, composition window and hint bar on a fixed screen, and a registry
// that loads no engine unless `packs` holds the language. Records the log
// and what the tool hooks were asked to do.
class ControllerTest : public core::testing::SettingsTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new client connection of `applicationId`, with its controller.
  platform::InputMethodServer::ConnectionId connect(std::shared_ptr<platform::ScriptedTextField>& field,
                                                    std::string applicationId = "org.example.editor");
  TolvInputController& controller(platform::InputMethodServer::ConnectionId id);
  // The language folders the registry may load, from build/langdata.
  std::filesystem::path packs() const { return root / "packs"; }

  // Events as the host delivers them (macOS key codes and modifier bits).
  static platform::InputMethodEvent key(std::uint16_t keyCode, std::string characters,
                                        std::uint32_t flags = 0);
  static platform::InputMethodEvent flags(std::uint16_t keyCode, std::uint32_t flags, double timestamp);
  static platform::InputMethodEvent click(platform::ScreenPoint at);
  // The key that types one lower-case ASCII letter.
  static platform::InputMethodEvent letter(char c);
  bool type(platform::InputMethodServer::ConnectionId id, std::string_view letters);
  // Log messages since the last call that begin with `prefix`.
  std::vector<std::string> logged(std::string_view prefix);
  bool panelVisible() const;

  QTemporaryDir scratch;
  std::filesystem::path root;
  std::shared_ptr<core::ImeSettings> sharedSettings;
  platform::ManualScheduler queue;
  std::shared_ptr<core::EngineRegistry> registry;
  std::vector<CandidatePanel::Screen> screens{{{0, 0, 1440, 900}, {0, 25, 1440, 875}}};
  std::unique_ptr<CandidatePanel> panel;
  std::unique_ptr<HintBar> hintBar;
  std::unique_ptr<CompositionWindow> compositionWindow;
  LatinMode latin;
  FakeApplicationFocus focus;
  ActiveClient active{latin, focus, queue};
  core::KeyLayoutStore layouts;
  std::shared_ptr<core::testing::RecordingLog> log = std::make_shared<core::testing::RecordingLog>();
  // What the tool hooks were asked, in order ("toggleEmojiPanel", "settings:about", ...).
  std::vector<std::string> toolCalls;
  bool voiceRunning = false;
  bool toolPanelVisible = false;
  bool fullscreen = false;
  std::vector<double> clicks;
  InputControllerEnvironment environment;
  std::unique_ptr<platform::InputMethodServer> server;
  // The controller the server made for each connection.
  std::map<platform::InputMethodServer::ConnectionId, TolvInputController*> controllers;
  TolvInputController* lastMade = nullptr;
};

// A controller typing Cyrillic Mongolian into one field that has the focus.
class FieldControllerTest : public ControllerTest {
 protected:
  void SetUp() override;
  TolvInputController& ctrl() { return controller(id); }

  std::shared_ptr<platform::ScriptedTextField> field;
  platform::InputMethodServer::ConnectionId id = 0;
};

}  // namespace tolv::app::testing
