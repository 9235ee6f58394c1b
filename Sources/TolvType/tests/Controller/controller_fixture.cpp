/*
 * Builds a complete input stack in a scratch folder for each test. The environment gathers
 * pointers to the fixture's members, and hooks that note their calls or answer from flags a test
 * can set; the server's factory passes it to each new controller. It therefore has to be filled
 * before the first connection, and the server has to go before the members it points to. Work on
 * the main queue waits until a test runs it. The event helpers only build events, which reach a
 * controller through the server.
 */
#include "TolvType/tests/Controller/controller_fixture.h"

#include <map>

#include "TolvCore/Foundation/log.h"
#include "TolvCore/Registry/engine_registry.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"

namespace tolv::app::testing {

namespace fs = std::filesystem;
using platform::InputMethodEvent;

void ControllerTest::SetUp() {
  SettingsTest::SetUp();
  core::testing::installBuildBundle();
  // Set before the registry and the panels are built, so that their messages are recorded too.
  // TearDown() takes the log out again.
  core::Log::useSystemLog(log);
  ASSERT_TRUE(scratch.isValid());
  root = fs::path(scratch.path().toStdString());
  fs::create_directories(packs());
  layouts.layoutsDirectory = fs::path(TOLV_TEST_BUILD_BUNDLE) / "Contents/Resources/layouts";
  // The fixture's settings object outlives every controller.
  sharedSettings = std::shared_ptr<core::ImeSettings>(settings.get(), [](core::ImeSettings*) {});

  auto collaborators = core::EngineRegistry::Collaborators::standard();
  // The path is captured by value, and the folder is looked for at each call, so a test can add a
  // language after SetUp().
  collaborators.preparePack = [packs = packs()](core::Language language) -> core::Result<void, std::string> {
    if (fs::exists(packs / core::languageCode(language))) return {};
    return std::string("no pack");
  };
  collaborators.configureOverlays = [](core::EngineHandle&) {};
  registry = core::EngineRegistry::make(
      packs(), std::move(collaborators),
      {.settings = sharedSettings, .mainQueue = &queue, .notificationCenter = &center});

  // The list of screens is read at each call, so a test can change `screens` after the panels are
  // built.
  const CandidatePanel::Environment screenEnvironment{[this] { return screens; },
                                                      [] { return QPointF(700, 400); }};
  panel = std::make_unique<CandidatePanel>(sharedSettings, screenEnvironment);
  hintBar = std::make_unique<HintBar>(*settings, HintBar::Environment{screenEnvironment, {&queue}});
  compositionWindow = std::make_unique<CompositionWindow>(sharedSettings, screenEnvironment);

  environment.settings = sharedSettings;
  environment.registry = registry;
  environment.mainQueue = &queue;
  environment.notifications = &center;
  environment.candidatePanel = panel.get();
  environment.hintBar = hintBar.get();
  environment.compositionWindow = compositionWindow.get();
  environment.latinMode = &latin;
  environment.activeClient = &active;
  environment.layouts = &layouts;
  environment.hasBundledPack = [](core::Language) { return false; };
  environment.systemAllows = [](DesktopKeyCombo) { return true; };
  environment.isFrontmostAppFullscreen = [this] { return fullscreen; };
  environment.playKeyClick = [this](double volume) { clicks.push_back(volume); };
  // Makes a hook that only notes its name. The name is copied into the hook, as the parameter is
  // gone when the hook runs.
  auto record = [this](std::string call) { return [this, call] { toolCalls.push_back(call); }; };
  auto& tools = environment.tools;
  tools.voiceRunning = [this] { return voiceRunning; };
  tools.stopVoice = [this](bool commit) {
    toolCalls.push_back(commit ? "stopVoice:commit" : "stopVoice");
    // Cleared so that the next question whether voice is running gets the answer that fits the
    // stop.
    voiceRunning = false;
  };
  tools.cancelVoice = [this] {
    // With no voice running the call is refused and not recorded, so "cancelVoice" in toolCalls
    // means that something was cancelled.
    if (!voiceRunning) return false;
    toolCalls.push_back("cancelVoice");
    voiceRunning = false;
    return true;
  };
  tools.toggleVoice = record("toggleVoice");
  tools.toolPanelVisible = [this] { return toolPanelVisible; };
  tools.hideToolPanel = [this] {
    toolCalls.push_back("hideToolPanel");
    toolPanelVisible = false;
  };
  tools.dismissToolPanel = record("dismissToolPanel");
  tools.togglePhrasePanel = record("togglePhrasePanel");
  tools.toggleClipboardPanel = record("toggleClipboardPanel");
  tools.toggleEmojiPanel = record("toggleEmojiPanel");
  tools.recognizeScreenRegion = record("recognizeScreenRegion");
  tools.showAiPanel = record("showAiPanel");
  tools.showTranslateWindow = record("showTranslateWindow");
  tools.showSettings = [this](SettingsTab tab) {
    toolCalls.push_back(tab == SettingsTab::about   ? "settings:about"
                        : tab == SettingsTab::input ? "settings:input"
                                                    : "settings:other");
  };
  tools.checkForUpdates = record("checkForUpdates");

  server = std::make_unique<platform::InputMethodServer>(
      "test",
      [this](platform::InputMethodServer& host, const platform::InputMethodController::Client& client) {
        auto made = TolvInputController::make(host, client, environment);
        // The server gets the controller; this plain pointer is how connect() learns which one was
        // made.
        lastMade = made.get();
        return made;
      });
}

void ControllerTest::TearDown() {
  // Goes first, while the panels and the registry its controllers use still exist. The pointers in
  // `controllers` must not be used after this.
  server.reset();
  // What the engines still have queued is written now, into the scratch
  // folder, not after it is gone.
  if (registry) registry->saveAll();
  core::Log::useSystemLog(nullptr);
  SettingsTest::TearDown();
}

platform::InputMethodServer::ConnectionId ControllerTest::connect(
    std::shared_ptr<platform::ScriptedTextField>& field, std::string applicationId) {
  field = std::make_shared<platform::ScriptedTextField>(queue);
  field->applicationId = std::move(applicationId);
  field->caretRect = {200, 300, 1, 18};
  // Cleared first, so that a connection which makes no controller is stored as null and not as the
  // one made before.
  lastMade = nullptr;
  const auto id = server->connect(field);
  controllers[id] = lastMade;
  return id;
}

TolvInputController& ControllerTest::controller(platform::InputMethodServer::ConnectionId id) {
  // at() throws for an id that connect() did not store, where operator[] would add a null entry.
  return *controllers.at(id);
}

InputMethodEvent ControllerTest::key(std::uint16_t keyCode, std::string characters, std::uint32_t flags) {
  InputMethodEvent event;
  event.type = InputMethodEvent::Type::keyDown;
  event.keyCode = keyCode;
  event.modifierFlags = flags;
  // The three character fields get the same string whatever the flags are; a test that needs them
  // to differ has to change the returned event.
  event.characters = characters;
  event.charactersIgnoringModifiers = characters;
  event.charactersWithoutModifiers = characters;
  return event;
}

InputMethodEvent ControllerTest::flags(std::uint16_t keyCode, std::uint32_t flags, double timestamp) {
  InputMethodEvent event;
  event.type = InputMethodEvent::Type::flagsChanged;
  event.keyCode = keyCode;
  event.modifierFlags = flags;
  event.timestamp = timestamp;
  return event;
}

InputMethodEvent ControllerTest::click(platform::ScreenPoint at) {
  InputMethodEvent event;
  event.type = InputMethodEvent::Type::leftMouseDown;
  event.location = at;
  return event;
}

InputMethodEvent ControllerTest::letter(char c) {
  // The US keyboard's key codes of the letters.
  static const std::map<char, std::uint16_t> codes{
      {'a', 0},  {'s', 1},  {'d', 2},  {'f', 3},  {'h', 4},  {'g', 5},  {'z', 6},  {'x', 7},  {'c', 8},
      {'v', 9},  {'b', 11}, {'q', 12}, {'w', 13}, {'e', 14}, {'r', 15}, {'y', 16}, {'t', 17}, {'o', 31},
      {'u', 32}, {'i', 34}, {'p', 35}, {'l', 37}, {'j', 38}, {'k', 40}, {'n', 45}, {'m', 46}};
  // at() throws for anything but a to z, capitals included.
  return key(codes.at(c), std::string(1, c));
}

bool ControllerTest::type(platform::InputMethodServer::ConnectionId id, std::string_view letters) {
  bool consumed = true;
  // handle() stands left of the &&, so the remaining letters are still sent after one is refused.
  // The result is true only if every letter was consumed, and so also for no letters.
  for (char c : letters) consumed = server->handle(id, letter(c)) && consumed;
  return consumed;
}

std::vector<std::string> ControllerTest::logged(std::string_view prefix) {
  std::vector<std::string> found;
  // take() empties the log, so messages with another prefix are dropped here too and a later call
  // cannot find them.
  for (auto& message : log->take()) {
    if (message.starts_with(prefix)) found.push_back(message);
  }
  return found;
}

bool ControllerTest::panelVisible() const {
  // A panel that has no window yet counts as hidden.
  return panel->window() != nullptr && panel->window()->isVisible();
}

void FieldControllerTest::SetUp() {
  ControllerTest::SetUp();
  // The language is set and the queue run before the connection, so the controller starts out in
  // Mongolian. Nothing is put into packs() here, so preparePack refuses and typing goes on without
  // an engine.
  settings->setInputLanguage(core::Language::mnCyrl);
  queue.runPending();
  id = connect(field);
  server->activate(id);
}

}  // namespace tolv::app::testing
