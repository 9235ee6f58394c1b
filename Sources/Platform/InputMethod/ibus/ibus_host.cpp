#include "Platform/InputMethod/ibus/ibus_host.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <ibus.h>

#include "Platform/InputMethod/ibus/gnome_shell_version.h"
#include "Platform/InputMethod/ibus/ibus_composition_handover.h"
#include "Platform/InputMethod/ibus/ibus_dropped_compositions.h"
#include "Platform/InputMethod/ibus/ibus_engine_client_p.h"
#include "Platform/InputMethod/ibus/ibus_surrounding_positions.h"
#include "Platform/InputMethod/input_method_server.h"
#include "Platform/InputMethod/key_translator.h"

namespace tolv::platform {
namespace {

// The server the engines of this process report to; engines exist only
// while a started host does.
InputMethodServer* activeServer = nullptr;
// Whether the desktop's candidate panel is on the bus.
bool desktopPanelOnBus = false;
// How the started host names the application of a program.
std::function<std::string(std::string_view program)>* applicationOfProgram = nullptr;
// The engine this process gives back to the focused field after a crash,
// until the daemon has made it.
std::string returningEngine;
// The started host's connection to the daemon.
IBusBus* activeBus = nullptr;
// The compositions of instances IBus replaced, for the instances after them.
IBusCompositionHandover handover;
// The GNOME shell on the started host's session bus, whose version tells
// how its text reports count.
const GnomeShellVersion* runningShell = nullptr;

// What an input context last reported of its text, as IBus passed it on.
struct SurroundingReport {
  std::string text;
  guint cursor = 0;
  guint anchor = 0;
  friend bool operator==(const SurroundingReport&, const SurroundingReport&) = default;
};

// Input contexts whose reports are kept; past it only the focused one's.
constexpr std::size_t kKeptReports = 256;

// One engine instance on the server: an input context's, or, where IBus
// names the context that gains the focus, every context of an application
// in turn.
struct EngineState {
  std::shared_ptr<IBusEngineClient> client;
  InputMethodServer::ConnectionId connection = 0;
  KeyTranslator keys;
  bool focused = false;
  // The client IBus named for the focused context; none where it names none.
  std::optional<std::string> focusedClient;
  bool secure = false;
  // The field asks that nothing typed in it be learned.
  bool privateField = false;
  // The actions of the properties last shown, by property name, and the
  // mode symbol shown with them.
  std::map<std::string, std::function<void()>> menuActions;
  std::string shownSymbol;
  // The named context that has the focus, and what each one reported last:
  // IBus sends a context's text only when it differs from that context's
  // last report, which starts as the empty text.
  std::string focusedContext;
  std::map<std::string, SurroundingReport> reports;
  // What the engine last took the field's text to be (none: unknown), and
  // whether a key came since the focus did.
  std::optional<SurroundingReport> knownText;
  bool keySinceFocus = false;
  IBusDroppedCompositions dropped;
  // The engine's name until its first focus: IBus makes an engine when the
  // desktop selects its input source (the user's choice, or the desktop
  // selecting it once more), and moves it from field to field until another
  // is selected.
  std::string chosenSource;
};

}  // namespace
}  // namespace tolv::platform

extern "C" {
struct TolvEngine {
  IBusEngine parent;
  tolv::platform::EngineState* state;
};
struct TolvEngineClass {
  IBusEngineClass parent;
};
}

G_DEFINE_TYPE(TolvEngine, tolv_engine, IBUS_TYPE_ENGINE)

namespace tolv::platform {
namespace {

EngineState* stateOf(IBusEngine* engine) { return reinterpret_cast<TolvEngine*>(engine)->state; }

std::u16string utf16Of(const gchar* utf8) {
  glong units = 0;
  gunichar2* converted = g_utf8_to_utf16(utf8, -1, nullptr, &units, nullptr);
  if (converted == nullptr) return {};
  std::u16string text(reinterpret_cast<const char16_t*>(converted), static_cast<std::size_t>(units));
  g_free(converted);
  return text;
}

void appendProperties(IBusPropList* list, const std::vector<InputMenuItem>& items, const std::string& prefix,
                      std::map<std::string, std::function<void()>>& actions) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    const auto key = prefix + std::to_string(i);
    auto type = item.separator          ? PROP_TYPE_SEPARATOR
                : !item.submenu.empty() ? PROP_TYPE_MENU
                : item.checked          ? PROP_TYPE_TOGGLE
                                        : PROP_TYPE_NORMAL;
    IBusPropList* submenu = nullptr;
    if (!item.submenu.empty()) {
      submenu = ibus_prop_list_new();
      appendProperties(submenu, item.submenu, key + ".", actions);
    }
    auto* property = ibus_property_new(key.c_str(), type, ibus_text_new_from_string(item.title.c_str()),
                                       nullptr, nullptr, item.action || submenu != nullptr, TRUE,
                                       item.checked ? PROP_STATE_CHECKED : PROP_STATE_UNCHECKED, submenu);
    ibus_prop_list_append(list, property);
    if (item.action) actions[key] = item.action;
  }
}

// The mode symbol the desktop's panel was last shown: GNOME's shell takes
// only the first list an engine registers after it was selected, and a
// later symbol (the language switched) only as an update of its property.
std::string* panelSymbol = nullptr;

// The menu's properties, led by the one desktops read the current input
// mode from ("InputMode": GNOME's top bar shows its symbol).
void showMenu(IBusEngine* engine) {
  auto* state = stateOf(engine);
  state->menuActions.clear();
  const auto menu = activeServer->menu(state->connection);
  state->shownSymbol = activeServer->modeSymbol(state->connection);
  auto* properties = ibus_prop_list_new();
  if (!state->shownSymbol.empty()) {
    auto* mode =
        ibus_property_new("InputMode", PROP_TYPE_NORMAL, ibus_text_new_from_string(menu.title.c_str()),
                          nullptr, nullptr, FALSE, TRUE, PROP_STATE_UNCHECKED, nullptr);
    ibus_property_set_symbol(mode, ibus_text_new_from_string(state->shownSymbol.c_str()));
    ibus_prop_list_append(properties, mode);
  }
  appendProperties(properties, menu.items, "menu.", state->menuActions);
  g_object_ref_sink(properties);
  ibus_engine_register_properties(engine, properties);
  if (panelSymbol != nullptr && !state->shownSymbol.empty() && *panelSymbol != state->shownSymbol) {
    if (!panelSymbol->empty()) ibus_engine_update_property(engine, ibus_prop_list_get(properties, 0));
    *panelSymbol = state->shownSymbol;
  }
  g_object_unref(properties);
}

void engineConstructed(GObject* object) {
  G_OBJECT_CLASS(tolv_engine_parent_class)->constructed(object);
  auto* engine = IBUS_ENGINE(object);
  auto* state = new EngineState;  // freed in engineDestroy, the GObject's end
  state->client = std::make_shared<IBusEngineClient>(engine, [] { return desktopPanelOnBus; });
  reinterpret_cast<TolvEngine*>(engine)->state = state;
  state->chosenSource = ibus_engine_get_name(engine);
  // One this process has the daemon make again after a crash is no choice.
  if (state->chosenSource == returningEngine) {
    state->chosenSource.clear();
    returningEngine.clear();
  }
  if (activeServer != nullptr) state->connection = activeServer->connect(state->client);
}

void engineDestroy(IBusObject* object) {
  auto* engine = reinterpret_cast<TolvEngine*>(object);
  if (auto* state = std::exchange(engine->state, nullptr)) {
    handover.forget(state);
    state->client->detach();
    if (activeServer != nullptr) activeServer->disconnect(state->connection);
    delete state;
  }
  IBUS_OBJECT_CLASS(tolv_engine_parent_class)->destroy(object);
}

// The application of an input context from the client IBus names for it:
// GTK's input modules name their program ("gtk3-im:firefox"); "fake" (the
// desktop, where nothing takes text) and "gnome-shell" (the shell's own
// entries) are no application; for any other client (XIM, other toolkits)
// the desktop is asked which program has the focus.
std::string applicationOfClient(std::string_view client) {
  if (client == "fake" || client == "gnome-shell") return {};
  std::string program;
  for (const std::string_view module : {"gtk-im:", "gtk3-im:", "gtk4-im:"}) {
    if (client.starts_with(module)) program = client.substr(module.size());
  }
  if (applicationOfProgram == nullptr || !*applicationOfProgram) return program;
  return (*applicationOfProgram)(program);
}

// Hands a key to the server; whether it took it.
bool handleKey(IBusEngine* engine, const IBusCompositionHandover::Key& key) {
  auto* state = stateOf(engine);
  if (state == nullptr || activeServer == nullptr) return false;
  state->keySinceFocus = true;
  const auto event = state->keys.translate(key.keyval, key.keycode, key.modifiers,
                                           static_cast<double>(g_get_monotonic_time()) / G_USEC_PER_SEC);
  const bool consumed = event && activeServer->handle(state->connection, *event);
  if ((state = stateOf(engine)) == nullptr) return consumed;
  handover.keyHandled(state, key, !state->client->mirror().preedit().empty());
  return state->keys.taken(key.keycode, key.modifiers, consumed);
}

// IBus's X11 bridge (client "xim") before 1.5.29 hands a key the engine
// does not take back to the application as soon as the answer comes, but
// what the engine sent before it (a commit) only on a later turn of its
// loop: on a busy machine the Return typed after a word reached the
// terminal before the word. There such a key goes back as the engine's own
// output, which the bridge hands on in order.
bool passesKeysOnAsOutput(const std::optional<std::string>& client) { return client == "xim"; }

gboolean processKeyEvent(IBusEngine* engine, guint keyval, guint keycode, guint modifiers) {
  const bool consumed = handleKey(engine, {keyval, keycode, modifiers});
  auto* state = stateOf(engine);
  // A key may switch the language (or Latin mode): the top bar follows.
  if (state != nullptr && state->focused && activeServer != nullptr &&
      activeServer->modeSymbol(state->connection) != state->shownSymbol) {
    showMenu(engine);
  }
  if (consumed) return TRUE;
  if (state == nullptr || !passesKeysOnAsOutput(state->focusedClient)) return FALSE;
  state->client->passOn(keyval, keycode, modifiers);
  return TRUE;
}

// Asking once makes the application report its text before every key from
// then on.
void requireSurroundingText(IBusEngine* engine) {
  IBusText* text = nullptr;
  guint cursor = 0;
  guint anchor = 0;
  ibus_engine_get_surrounding_text(engine, &text, &cursor, &anchor);
}

void focusIn(IBusEngine* engine) {
  auto* state = stateOf(engine);
  if (state == nullptr || activeServer == nullptr) return;
  requireSurroundingText(engine);
  state->client->focusArrived();
  state->focused = true;
  state->keySinceFocus = false;
  state->keys.reset();
  activeServer->setSecureInput(state->secure);
  activeServer->setPrivateInput(state->privateField);
  activeServer->activate(state->connection);
  if (!state->chosenSource.empty())
    activeServer->chooseInputSource(state->connection, std::exchange(state->chosenSource, {}));
  showMenu(engine);
}

// Whether this IBus tells engines the client of each input context that
// gains the focus (1.5.27 on); the engines are made so where it does.
bool ibusNamesClients() {
  static const bool names = [] {
    auto* type = g_type_class_ref(tolv_engine_get_type());
    const bool found = g_object_class_find_property(G_OBJECT_CLASS(type), "has-focus-id") != nullptr;
    g_type_class_unref(type);
    return found;
  }();
  return names;
}

// IBus asks a new engine whether it is told each field's client and, until
// the answer has come, focuses it without the client: the first engine of a
// daemon never learns that its field commits its own copy of the
// composition (Qt's), and at a click both copies would reach the field
// clicked. Chosen again once, it is made anew and told the client.
void focusInWithoutClient(IBusEngine* engine) {
  static bool chosenAgain = false;
  if (ibusNamesClients() && !chosenAgain && activeBus != nullptr) {
    chosenAgain = true;
    ibus_bus_set_global_engine_async(activeBus, ibus_engine_get_name(engine), -1, nullptr, nullptr, nullptr);
  }
  if (auto* state = stateOf(engine)) state->focusedClient.reset();
  focusIn(engine);
}

// Qt's IBus input context, which names itself so, commits its own copy of
// the preedit before the focus moves to another of its fields or a click
// lands in one, and then resets.
bool commitsPreeditCopy(std::string_view client) { return client == "QIBusInputContext"; }

// Firefox and Thunderbird (through GTK's module, "gtk3-im:firefox-esr")
// commit the preedit they keep in their text themselves at a reset, and the
// focus may move to their next field at once.
bool commitsOwnCopyAtReset(std::string_view client) {
  return client.starts_with("gtk3-im:firefox") || client.starts_with("gtk3-im:thunderbird");
}

// LibreOffice (through GTK's module, "gtk3-im:soffice") keeps its copy of
// the preedit in its text and drops it at a reset: the input method commits
// the composition, also where Writer, busy, resets a field before it
// reported that text there.
bool keepsPreeditInText(std::string_view client) {
  for (const std::string_view module : {"gtk3-im:", "gtk4-im:"}) {
    if (client.starts_with(module)) return client.substr(module.size()) == "soffice";
  }
  return false;
}

// GTK 4's module turns a forwarded key into text or nothing, never an arrow;
// GNOME's shell (the client of every field on its Wayland session) hands a
// forwarded key on apart from the commits and preedit it passes, so the
// move can land after the next key's composition has begun. Firefox and
// Thunderbird reset their field as the move reaches them, on their own
// time, which on a busy machine drops what was typed after it.
bool movesCaret(std::string_view client) {
  return !client.starts_with("gtk4-im:") && client != "gnome-shell" && !commitsOwnCopyAtReset(client);
}

// A report as the mirror takes it: its caret and anchor in characters, read
// in the unit of the focused context's client; none where they are no place
// in the text, which leaves the text unknown.
struct MirroredReport {
  std::u16string text;
  std::optional<std::int64_t> cursor;
  std::optional<std::int64_t> anchor;
};

MirroredReport mirrored(const EngineState& state, const SurroundingReport& report) {
  const auto unit =
      surroundingPositionUnit(state.focusedClient, runningShell != nullptr ? runningShell->version() : "");
  return {utf16Of(report.text.c_str()), characterOffset(report.text, report.cursor, unit),
          characterOffset(report.text, report.anchor, unit)};
}

// The text of the context that gains the focus, as IBus holds it there:
// its own last report, else the empty text every context starts from.
void restoreSurrounding(EngineState& state, guint capabilities) {
  if ((capabilities & IBUS_CAP_SURROUNDING_TEXT) == 0) {
    state.client->mirror().forgetSurrounding();
    state.knownText.reset();
    return;
  }
  const auto found = state.reports.find(state.focusedContext);
  if (found == state.reports.end()) {
    state.client->mirror().assumeEmptySurrounding();
    state.knownText = SurroundingReport{};
    return;
  }
  if (const auto report = mirrored(state, found->second); report.cursor && report.anchor)
    state.client->mirror().setSurrounding(report.text, *report.cursor, *report.anchor);
  else
    state.client->mirror().forgetSurrounding();
  state.knownText = found->second;
}

// IBus names the input context that gains the focus and its client.
void focusInWithClient(IBusEngine* engine, const gchar* context, const gchar* client) {
  auto* state = stateOf(engine);
  if (state == nullptr) return;
  state->focusedContext = context != nullptr ? context : "";
  const std::string_view name = client != nullptr ? client : "";
  state->focusedClient = std::string(name);
  restoreSurrounding(*state, engine->client_capabilities);
  state->client->setApplicationIdentifier(applicationOfClient(name));
  state->client->setKeepsPreeditInText(keepsPreeditInText(name));
  state->client->setCommitsPreeditCopy(commitsPreeditCopy(name));
  state->client->setCommitsOwnCopyAtReset(commitsOwnCopyAtReset(name));
  state->client->setMovesCaret(movesCaret(name));
  // What IBus dropped of this field's composition goes in where it was
  // typed, as the composition would have, before anything typed now.
  if (const auto typed = state->dropped.focusCame(state->focusedContext, name == "fake")) {
    state->client->preeditTakenByApplication();
    state->client->insertText(*typed, TextRange::notFound());
  }
  focusIn(engine);
  // The field's composition in the instance this one replaces goes on here.
  for (const auto& key : handover.focusCame(state, ibus_engine_get_name(engine), state->focusedContext))
    handleKey(engine, key);
}

void focusOut(IBusEngine* engine) {
  auto* state = stateOf(engine);
  if (state == nullptr || activeServer == nullptr || !state->focused) return;
  state->client->releaseHeldOutput();
  handover.focusLeft(state, ibus_engine_get_name(engine), state->focusedContext);
  state->focused = false;
  state->keys.reset();
  const auto& preedit = state->client->mirror().preedit();
  state->dropped.focusLeft(state->focusedContext,
                           state->client->showsPreeditInField() ? std::u16string() : preedit);
  state->client->preeditTakenByApplication();
  // The field's last commit went out while it had the focus, and no report
  // since showed other text: it is taken as applied. A field that leaves
  // or closes right after a commit (GNOME's shell passes its report on
  // late) may never report it.
  state->client->mirror().editsApplied();
  activeServer->deactivate(state->connection);
}

void focusOutOfClient(IBusEngine* engine, const gchar*) { focusOut(engine); }

// The application reset its field: the composition ends, committed by the
// application or, where its toolkit leaves that to the input method, by
// the controller.
void reset(IBusEngine* engine) {
  auto* state = stateOf(engine);
  if (state == nullptr || activeServer == nullptr) return;
  // A field that resets as the caret move it was sent reaches it (GTK's
  // entries do) was shown nothing typed since, and committed none of it:
  // the composition goes on, shown now.
  if (state->client->holdsOutput()) {
    state->client->releaseHeldOutput();
    return;
  }
  state->client->applicationReset([state] { activeServer->commitComposition(state->connection); });
}

// The desktop's candidate panel, acting on the list it shows.
void candidateListAction(IBusEngine* engine, HostCandidateAction action) {
  auto* state = stateOf(engine);
  if (state != nullptr && activeServer != nullptr)
    activeServer->candidateListAction(state->connection, action);
}

void pageUp(IBusEngine* engine) { candidateListAction(engine, {HostCandidateAction::Kind::pagePrevious}); }
void pageDown(IBusEngine* engine) { candidateListAction(engine, {HostCandidateAction::Kind::pageNext}); }
void cursorUp(IBusEngine* engine) {
  candidateListAction(engine, {HostCandidateAction::Kind::cursorPrevious});
}
void cursorDown(IBusEngine* engine) { candidateListAction(engine, {HostCandidateAction::Kind::cursorNext}); }

void candidateClicked(IBusEngine* engine, guint row, guint button, guint) {
  // Other buttons are the panel's own (its menus).
  if (button == 1) candidateListAction(engine, {HostCandidateAction::Kind::choose, static_cast<int>(row)});
}

void setCursorLocation(IBusEngine* engine, gint x, gint y, gint width, gint height) {
  if (auto* state = stateOf(engine)) {
    state->client->setCursorRect({static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
                                  static_cast<double>(height)});
  }
}

void setCapabilities(IBusEngine* engine, guint capabilities) {
  auto* state = stateOf(engine);
  if (state == nullptr) return;
  state->client->setCapabilities(capabilities);
  if ((capabilities & IBUS_CAP_SURROUNDING_TEXT) == 0) {
    state->client->mirror().forgetSurrounding();
    state->knownText.reset();
  } else if (!state->client->mirror().knowsSurrounding()) {
    restoreSurrounding(*state, capabilities);
  }
}

// A field reports its text. Before the first key, a text other than the one
// the field was started with restarts it: GNOME's shell serves every window
// through one input context, whose last report at the focus is the text of
// the field the focus came from, until the new field reports its own right
// after (and the words before the caret of another field are no context).
void setSurroundingText(IBusEngine* engine, IBusText* text, guint cursor, guint anchor) {
  bool restart = false;
  auto* state = stateOf(engine);
  if (state != nullptr) {
    SurroundingReport report{ibus_text_get_text(text), cursor, anchor};
    const auto read = mirrored(*state, report);
    state->client->reportSurrounding(read.text, read.cursor, read.anchor);
    restart = state->focused && !state->keySinceFocus && state->knownText != report;
    state->knownText = report;
    if (!state->focusedContext.empty()) {
      if (state->reports.size() >= kKeptReports)
        std::erase_if(state->reports, [&](const auto& kept) { return kept.first != state->focusedContext; });
      state->reports[state->focusedContext] = std::move(report);
    }
  }
  IBUS_ENGINE_CLASS(tolv_engine_parent_class)->set_surrounding_text(engine, text, cursor, anchor);
  if ((state = stateOf(engine)) == nullptr || activeServer == nullptr) return;
  if (restart)
    activeServer->activate(state->connection);
  else if (state->focused)
    activeServer->textReported(state->connection);
}

void setContentType(IBusEngine* engine, guint purpose, guint hints) {
  auto* state = stateOf(engine);
  if (state == nullptr) return;
  const bool wasSecure = state->secure;
  state->secure = purpose == IBUS_INPUT_PURPOSE_PASSWORD || purpose == IBUS_INPUT_PURPOSE_PIN;
  // Browsers' private windows and password managers ask for no learning.
  state->privateField = (hints & IBUS_INPUT_HINT_PRIVATE) != 0;
  if (state->focused && activeServer != nullptr) {
    activeServer->setSecureInput(state->secure);
    activeServer->setPrivateInput(state->privateField);
    // A field that turned into a password field mid-composition gets
    // nothing of it: the controller, told anew, drops the composition.
    if (state->secure && !wasSecure) activeServer->activate(state->connection);
  }
}

void propertyActivate(IBusEngine* engine, const gchar* name, guint) {
  auto* state = stateOf(engine);
  if (state == nullptr) return;
  const auto found = state->menuActions.find(name);
  if (found == state->menuActions.end()) return;
  const auto action = found->second;  // the action may rebuild the map
  action();
  if (stateOf(engine) != nullptr && stateOf(engine)->focused) showMenu(engine);
}

}  // namespace
}  // namespace tolv::platform

static void tolv_engine_init(TolvEngine* engine) { engine->state = nullptr; }

static void tolv_engine_class_init(TolvEngineClass* type) {
  using namespace tolv::platform;
  G_OBJECT_CLASS(type)->constructed = engineConstructed;
  IBUS_OBJECT_CLASS(type)->destroy = engineDestroy;
  auto* engine = IBUS_ENGINE_CLASS(type);
  engine->process_key_event = processKeyEvent;
  engine->focus_in = focusInWithoutClient;
  engine->focus_out = focusOut;
  engine->focus_in_id = focusInWithClient;
  engine->focus_out_id = focusOutOfClient;
  engine->disable = focusOut;
  engine->reset = reset;
  engine->page_up = pageUp;
  engine->page_down = pageDown;
  engine->cursor_up = cursorUp;
  engine->cursor_down = cursorDown;
  engine->candidate_clicked = candidateClicked;
  engine->set_cursor_location = setCursorLocation;
  engine->set_capabilities = setCapabilities;
  engine->set_surrounding_text = setSurroundingText;
  engine->set_content_type = setContentType;
  engine->property_activate = propertyActivate;
}

namespace tolv::platform {
namespace {

IBusComponent* componentOf(const IBusComponentInfo& info) {
  auto* component = ibus_component_new(info.name.c_str(), info.description.c_str(), info.version.c_str(),
                                       info.license.c_str(), info.author.c_str(), info.homepage.c_str(),
                                       info.exec.c_str(), info.textdomain.c_str());
  for (const auto& engine : info.engines) {
    ibus_component_add_engine(
        component, ibus_engine_desc_new_varargs(
                       "name", engine.name.c_str(), "longname", engine.longName.c_str(), "description",
                       engine.description.c_str(), "language", engine.language.c_str(), "license",
                       info.license.c_str(), "author", info.author.c_str(), "icon", engine.icon.c_str(),
                       "layout", engine.layout.c_str(), "symbol", engine.symbol.c_str(), "setup",
                       engine.setup.c_str(), "textdomain", info.textdomain.c_str(), nullptr));
  }
  g_object_ref_sink(component);
  return component;
}

}  // namespace

std::string IBusComponentInfo::xml() const {
  auto* component = componentOf(*this);
  GString* output = g_string_new("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
  ibus_component_output(component, output, 0);
  std::string xml(output->str, output->len);
  g_string_free(output, TRUE);
  g_object_unref(component);
  return xml;
}

struct IBusHost::Bus {
  IBusHost* host = nullptr;
  IBusBus* bus = nullptr;
  IBusFactory* factory = nullptr;
  guint panelWatch = 0;
  // Registered by this process, the component is served by it at once;
  // read from a component file, once this process owns its name (an earlier
  // service's connection may still hold it).
  bool registeredComponent = false;
  guint ownNameWatch = 0;
  std::string shownSymbol;
  GnomeShellVersion shell;

  ~Bus() {
    if (runningShell == &shell) runningShell = nullptr;
    if (panelSymbol == &shownSymbol) panelSymbol = nullptr;
    if (panelWatch != 0) g_bus_unwatch_name(panelWatch);
    if (ownNameWatch != 0) g_bus_unwatch_name(ownNameWatch);
    desktopPanelOnBus = false;
    if (factory != nullptr) g_object_unref(factory);
    if (bus != nullptr) {
      g_signal_handlers_disconnect_by_data(bus, host);
      g_object_unref(bus);
    }
  }
};

IBusHost::IBusHost(InputMethodServer& server, IBusComponentInfo component)
    : server_(server), component_(std::move(component)) {}

IBusHost::~IBusHost() {
  if (bus_ && activeBus == bus_->bus) activeBus = nullptr;
  bus_.reset();
  if (activeServer == &server_) activeServer = nullptr;
  if (applicationOfProgram == &applicationOf) applicationOfProgram = nullptr;
}

namespace {

// Engines made so that IBus tells them the client of every input context
// that gains the focus (in place of a plain focus-in).
IBusEngine* createEngine(IBusFactory* factory, const gchar* name, gpointer host) {
  const auto& engines = static_cast<IBusHost*>(host)->component().engines;
  if (std::none_of(engines.begin(), engines.end(), [&](const auto& engine) { return engine.name == name; })) {
    return nullptr;
  }
  static guint made = 0;
  const auto path = "/cn/sarvelun/TolvType/Engine/" + std::to_string(++made);
  auto* connection = ibus_service_get_connection(IBUS_SERVICE(factory));
  // An IBus before 1.5.27 names no clients: its engines are made as before.
  if (!ibusNamesClients()) {
    return IBUS_ENGINE(g_object_new(tolv_engine_get_type(), "engine-name", name, "object-path", path.c_str(),
                                    "connection", connection, nullptr));
  }
  return IBUS_ENGINE(g_object_new(tolv_engine_get_type(), "engine-name", name, "object-path", path.c_str(),
                                  "connection", connection, "has-focus-id", TRUE, nullptr));
}

}  // namespace

std::optional<std::string> IBusHost::start() {
  ibus_init();
  auto bus = std::make_unique<Bus>();
  bus->host = this;
  bus->bus = ibus_bus_new();
  if (!ibus_bus_is_connected(bus->bus)) return "无法连接 IBus 守护进程";
  // A daemon's connections all know it by its server's GUID, new at each start.
  const gchar* daemon = g_dbus_connection_get_guid(ibus_bus_get_connection(bus->bus));
  if (mayServe && daemon != nullptr && !mayServe(daemon)) {
    return "另一个输入服务已在为此 IBus 守护进程服务";
  }
  g_signal_connect(bus->bus, "disconnected", G_CALLBACK(+[](IBusBus*, gpointer host) {
                     if (auto& notify = static_cast<IBusHost*>(host)->onDisconnected) notify();
                   }),
                   this);
  bus->factory = ibus_factory_new(ibus_bus_get_connection(bus->bus));
  g_signal_connect(bus->factory, "create-engine", G_CALLBACK(createEngine), this);
  bus->panelWatch = g_bus_watch_name_on_connection(
      ibus_bus_get_connection(bus->bus), IBUS_SERVICE_PANEL, G_BUS_NAME_WATCHER_FLAGS_NONE,
      +[](GDBusConnection*, const gchar*, const gchar*, gpointer) { desktopPanelOnBus = true; },
      +[](GDBusConnection*, const gchar*, gpointer) { desktopPanelOnBus = false; }, nullptr, nullptr);
  std::vector<const gchar*> names;
  for (const auto& engine : component_.engines) names.push_back(engine.name.c_str());
  names.push_back(nullptr);
  std::size_t known = 0;
  if (auto** descriptions = ibus_bus_get_engines_by_names(bus->bus, names.data())) {
    for (auto** description = descriptions; *description != nullptr; ++description, ++known) {
      g_object_unref(*description);
    }
    g_free(descriptions);
  }
  if (known < component_.engines.size()) {
    // Not read from a component file: offered for the life of this process.
    auto* component = componentOf(component_);
    const bool registered = ibus_bus_register_component(bus->bus, component);
    g_object_unref(component);
    if (!registered) return "IBus 守护进程拒绝注册输入法组件 " + component_.name;
    bus->registeredComponent = true;
  } else if (ibus_bus_request_name(bus->bus, component_.name.c_str(), 0) == 0) {
    return "无法取得 IBus 总线名 " + component_.name;
  }
  panelSymbol = &bus->shownSymbol;
  runningShell = &bus->shell;
  bus_ = std::move(bus);
  activeServer = &server_;
  applicationOfProgram = &applicationOf;
  activeBus = bus_->bus;
  return std::nullopt;
}

namespace {

// The engine going back into the focused field, on the daemon's bus: the
// one of the component's engines the field still names, else `engine`.
struct FieldReturn {
  IBusBus* bus;
  std::string engine;
  std::vector<std::string> components;
  ~FieldReturn() { g_object_unref(bus); }
};

// Gives the focused field its engine, unless it has another one: a field
// whose engine died has none, or still the dead one of the same name. The
// engine so made again is no choice of the user's.
void returnNow(std::unique_ptr<FieldReturn> field) {
  auto* bus = field->bus;
  ibus_bus_get_global_engine_async(
      bus, -1, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<FieldReturn> field(static_cast<FieldReturn*>(data));
        auto* found = ibus_bus_get_global_engine_async_finish(IBUS_BUS(source), result, nullptr);
        std::string engine = field->engine;
        if (found != nullptr) {
          engine = ibus_engine_desc_get_name(found);
          g_object_unref(found);
          if (std::ranges::find(field->components, engine) == field->components.end()) return;
        }
        returningEngine = engine;
        ibus_bus_set_global_engine_async(field->bus, engine.c_str(), -1, nullptr, nullptr, nullptr);
      },
      field.release());
}

}  // namespace

void IBusHost::returnToFocusedField(std::string engine) {
  if (!bus_) return;
  std::vector<std::string> components;
  for (const auto& described : component_.engines) components.push_back(described.name);
  auto field = std::make_unique<FieldReturn>(
      FieldReturn{IBUS_BUS(g_object_ref(bus_->bus)), std::move(engine), std::move(components)});
  if (bus_->registeredComponent) {
    returnNow(std::move(field));
    return;
  }
  if (bus_->ownNameWatch != 0) return;
  // The daemon hands the name over once it has seen the earlier service's
  // connection close; the field's engine is made by this process from then on.
  auto* connection = ibus_bus_get_connection(bus_->bus);
  bus_->ownNameWatch = g_bus_watch_name_on_connection(
      connection, component_.name.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE,
      +[](GDBusConnection* connection, const gchar*, const gchar* owner, gpointer data) {
        auto*& waiting = *static_cast<FieldReturn**>(data);
        if (waiting == nullptr || g_strcmp0(owner, g_dbus_connection_get_unique_name(connection)) != 0) return;
        returnNow(std::unique_ptr<FieldReturn>(std::exchange(waiting, nullptr)));
      },
      nullptr, new FieldReturn*(field.release()), +[](gpointer data) {
        auto** waiting = static_cast<FieldReturn**>(data);
        delete *waiting;
        delete waiting;
      });
}

}  // namespace tolv::platform
