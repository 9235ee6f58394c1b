// An application typing through IBus, for the end-to-end tests: it creates an
// input context, selects an engine and presses keys as a desktop toolkit
// does, keeping its own text (commits, deletions of surrounding text, and
// the keys the engine leaves to it) and reporting it to the engine before
// every key. Prints the text and the preedit showing at the end.
//
//   tolv_ibus_test_application ENGINE STEP...
//
// A step is "space", "return", "backspace", "escape", "tab", "shift" (Shift pressed
// and released alone), "property:NAME" (the user chooses the engine's
// property NAME in the desktop's menu), "password" (the field becomes a
// password field), "focusout" and "focusin" (the field loses the focus to
// another application, and gets it back), "field:TEXT" (another field of the
// same input context, holding TEXT, takes the focus), "reset" (the application resets
// its field, as after moving the caret itself), "nocode:WORD" (WORD typed by a sender that gives key
// symbols without key codes, as on-screen keyboards do), "azerty:WORD"
// (WORD typed on a French AZERTY keyboard) or a word whose characters are
// typed one by one.
//
// TOLV_IBUS_AT_ONCE makes an application that asks for its engine without
// waiting for the answer and types at once, while IBus still replaces the
// engine instance the field had.
// TOLV_IBUS_NO_SURROUNDING makes an application that reports no text around
// the caret (as terminals do), TOLV_IBUS_NO_PREEDIT one that cannot show a
// preedit (as terminals typing through X's input methods cannot).
// TOLV_IBUS_CLIENT names the client to IBus as a toolkit does
// ("gtk3-im:PROGRAM"). With TOLV_IBUS_PANEL set the application is also the
// desktop's candidate panel: it prints the page of the candidate list
// showing at the end ("lookup: ROW...", the highlighted row in brackets)
// and the preedit it shows for an application that cannot ("panel preedit:
// TEXT"), and the steps "panel:pageup", "panel:pagedown", "panel:cursorup",
// "panel:cursordown" and "panel:choose:ROW" are the user's clicks in it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <ibus.h>

namespace {

// What a key of a US keyboard types: key symbol, evdev code, with Shift.
struct Key {
  guint keyval;
  guint evdev;
  bool shift;
};

const std::map<std::string, Key>& namedKeys() {
  static const std::map<std::string, Key> keys{
      {"space", {IBUS_KEY_space, 57, false}},         {"return", {IBUS_KEY_Return, 28, false}},
      {"backspace", {IBUS_KEY_BackSpace, 14, false}}, {"escape", {IBUS_KEY_Escape, 1, false}},
      {"tab", {IBUS_KEY_Tab, 15, false}},
  };
  return keys;
}

std::optional<Key> keyFor(char c) {
  if (c == ' ') return Key{IBUS_KEY_space, 57, false};
  static const std::string rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"};
  static const guint firstCodes[] = {2, 16, 30, 44};
  for (std::size_t row = 0; row < 4; ++row) {
    const auto lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (const auto at = rows[row].find(lower); at != std::string::npos) {
      return Key{static_cast<guint>(c), firstCodes[row] + static_cast<guint>(at), c != lower};
    }
  }
  return std::nullopt;
}

// AZERTY's letters that lie elsewhere than on a US keyboard, by evdev code.
std::optional<guint> azertyPlace(char c) {
  static const std::map<char, guint> moved{{'a', 16}, {'q', 30}, {'z', 17}, {'w', 44}, {'m', 39}};
  const auto found = moved.find(c);
  if (found == moved.end()) return std::nullopt;
  return found->second;
}

struct Application {
  IBusInputContext* context = nullptr;
  std::u32string text;  // the document, in characters as IBus counts; the caret is at its end
  std::string preedit;
  IBusPanelService* panel = nullptr;
  std::string lookup;  // the page the panel shows
  std::string panelPreedit;
  bool reportsSurrounding = true;
};

std::string utf8(const std::u32string& text) {
  gchar* converted = g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(text.data()), static_cast<glong>(text.size()),
                                    nullptr, nullptr, nullptr);
  std::string result = converted != nullptr ? converted : "";
  g_free(converted);
  return result;
}

void append(Application& app, const gchar* typed) {
  glong characters = 0;
  gunichar* converted = g_utf8_to_ucs4(typed, -1, nullptr, &characters, nullptr);
  if (converted == nullptr) return;
  app.text.append(reinterpret_cast<const char32_t*>(converted), static_cast<std::size_t>(characters));
  g_free(converted);
}

// Runs the main context until nothing has happened for a while: the engine
// may answer a key on a later turn of its own loop.
void settle() {
  auto* context = g_main_context_default();
  for (int quiet = 0; quiet < 20;) {
    if (g_main_context_iteration(context, FALSE)) {
      quiet = 0;
    } else {
      ++quiet;
      g_usleep(5000);
    }
  }
}

// The application's own handling of a key the engine left alone or sent it.
void handleKey(Application& app, guint keyval, guint state) {
  if ((state & IBUS_RELEASE_MASK) != 0) return;
  if (keyval == IBUS_KEY_BackSpace && !app.text.empty()) {
    app.text.pop_back();
  } else if (keyval == IBUS_KEY_Return) {
    app.text += U'\n';
  } else if (const auto typed = ibus_keyval_to_unicode(keyval); typed >= 0x20) {
    gchar buffer[8] = {};
    g_unichar_to_utf8(typed, buffer);
    append(app, buffer);
  }
}

// The application tells the engine its text, the caret at its end.
void reportText(Application& app) {
  if (!app.reportsSurrounding) return;
  const auto caret = static_cast<guint>(app.text.size());
  ibus_input_context_set_surrounding_text(app.context, ibus_text_new_from_string(utf8(app.text).c_str()), caret,
                                          caret);
}

void press(Application& app, guint keyval, guint evdev, guint state) {
  reportText(app);
  if (!ibus_input_context_process_key_event(app.context, keyval, evdev, state)) handleKey(app, keyval, state);
  settle();
}

void type(Application& app, const Key& key) {
  if (key.shift) press(app, IBUS_KEY_Shift_L, 42, 0);
  const guint state = key.shift ? IBUS_SHIFT_MASK : 0;
  press(app, key.keyval, key.evdev, state);
  press(app, key.keyval, key.evdev, state | IBUS_RELEASE_MASK);
  if (key.shift) press(app, IBUS_KEY_Shift_L, 42, IBUS_SHIFT_MASK | IBUS_RELEASE_MASK);
}

// The page of `table` that holds its cursor, as a panel draws it.
std::string pageOf(IBusLookupTable* table) {
  const guint size = ibus_lookup_table_get_page_size(table);
  const guint cursor = ibus_lookup_table_get_cursor_pos(table);
  const guint first = size == 0 ? 0 : cursor / size * size;
  const guint count = ibus_lookup_table_get_number_of_candidates(table);
  std::string page;
  for (guint row = first; row < count && row < first + size; ++row) {
    auto* label = ibus_lookup_table_get_label(table, row - first);
    std::string cell = label != nullptr ? ibus_text_get_text(label) : "";
    cell += ".";
    cell += ibus_text_get_text(ibus_lookup_table_get_candidate(table, row));
    if (row == cursor && ibus_lookup_table_is_cursor_visible(table)) cell = "[" + cell + "]";
    page += " " + cell;
  }
  return page;
}

// Becomes the desktop's candidate panel, which shows the engine's lookup tables.
void showPanel(IBusBus* bus, Application& app) {
  app.panel = ibus_panel_service_new(ibus_bus_get_connection(bus));
  g_signal_connect(
      app.panel, "update-lookup-table",
      G_CALLBACK(+[](IBusPanelService*, IBusLookupTable* table, gboolean visible, gpointer data) {
        static_cast<Application*>(data)->lookup = visible ? pageOf(table) : "";
      }),
      &app);
  g_signal_connect(app.panel, "hide-lookup-table", G_CALLBACK(+[](IBusPanelService*, gpointer data) {
                     static_cast<Application*>(data)->lookup.clear();
                   }),
                   &app);
  g_signal_connect(app.panel, "update-preedit-text",
                   G_CALLBACK(+[](IBusPanelService*, IBusText* text, guint, gboolean visible, gpointer data) {
                     static_cast<Application*>(data)->panelPreedit = visible ? ibus_text_get_text(text) : "";
                   }),
                   &app);
  g_signal_connect(app.panel, "hide-preedit-text", G_CALLBACK(+[](IBusPanelService*, gpointer data) {
                     static_cast<Application*>(data)->panelPreedit.clear();
                   }),
                   &app);
  ibus_bus_request_name(bus, IBUS_SERVICE_PANEL, 0);
}

bool clickPanel(Application& app, const std::string& action) {
  if (app.panel == nullptr) return false;
  if (action == "pageup") {
    ibus_panel_service_page_up(app.panel);
  } else if (action == "pagedown") {
    ibus_panel_service_page_down(app.panel);
  } else if (action == "cursorup") {
    ibus_panel_service_cursor_up(app.panel);
  } else if (action == "cursordown") {
    ibus_panel_service_cursor_down(app.panel);
  } else if (action.starts_with("choose:")) {
    ibus_panel_service_candidate_clicked(app.panel, static_cast<guint>(std::stoul(action.substr(7))), 1, 0);
  } else {
    return false;
  }
  settle();
  return true;
}

// Selects the engine, waiting for its process to offer it on the bus. The
// context may already show the engine the desktop shares among its contexts;
// the daemon replaces that with an instance of the context's own, composition
// and all, and answers only once it has: a key typed before the answer would
// go to the instance being replaced.
bool selectEngine(IBusInputContext* context, const char* name) {
  constexpr gint64 kPatienceMicroseconds = 30 * G_USEC_PER_SEC;
  const gint64 deadline = g_get_monotonic_time() + kPatienceMicroseconds;
  while (g_get_monotonic_time() < deadline) {
    const auto left = static_cast<gint>((deadline - g_get_monotonic_time()) / 1000);
    GError* error = nullptr;
    GVariant* answer = g_dbus_proxy_call_sync(G_DBUS_PROXY(context), "SetEngine", g_variant_new("(s)", name),
                                              G_DBUS_CALL_FLAGS_NONE, std::max(left, 1), nullptr, &error);
    g_clear_error(&error);
    if (answer != nullptr) {
      g_variant_unref(answer);
      if (auto* engine = ibus_input_context_get_engine(context);
          engine != nullptr && std::strcmp(ibus_engine_desc_get_name(engine), name) == 0) {
        return true;
      }
    }
    g_usleep(50000);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ENGINE STEP...\n", argv[0]);
    return 2;
  }
  ibus_init();
  IBusBus* bus = ibus_bus_new();
  if (!ibus_bus_is_connected(bus)) {
    std::fprintf(stderr, "no IBus daemon\n");
    return 1;
  }
  Application app;
  const char* client = std::getenv("TOLV_IBUS_CLIENT");
  if (std::getenv("TOLV_IBUS_PANEL") != nullptr) showPanel(bus, app);
  app.context = ibus_bus_create_input_context(bus, client != nullptr ? client : "tolv-test-application");
  if (app.context == nullptr) return 1;
  g_signal_connect(app.context, "commit-text", G_CALLBACK(+[](IBusInputContext*, IBusText* text, gpointer data) {
                     append(*static_cast<Application*>(data), ibus_text_get_text(text));
                   }),
                   &app);
  g_signal_connect(app.context, "update-preedit-text",
                   G_CALLBACK(+[](IBusInputContext*, IBusText* text, guint, gboolean visible, gpointer data) {
                     static_cast<Application*>(data)->preedit = visible ? ibus_text_get_text(text) : "";
                   }),
                   &app);
  g_signal_connect(app.context, "hide-preedit-text", G_CALLBACK(+[](IBusInputContext*, gpointer data) {
                     static_cast<Application*>(data)->preedit.clear();
                   }),
                   &app);
  g_signal_connect(app.context, "delete-surrounding-text",
                   G_CALLBACK(+[](IBusInputContext*, gint offset, guint count, gpointer data) {
                     // The caret is at the end, so only text before it can go.
                     auto& text = static_cast<Application*>(data)->text;
                     const auto start = static_cast<glong>(text.size()) + offset;
                     if (offset < 0 && start >= 0 && count <= static_cast<guint>(-offset)) text.erase(start, count);
                   }),
                   &app);
  g_signal_connect(app.context, "forward-key-event",
                   G_CALLBACK(+[](IBusInputContext*, guint keyval, guint, guint state, gpointer data) {
                     handleKey(*static_cast<Application*>(data), keyval, state);
                   }),
                   &app);
  app.reportsSurrounding = std::getenv("TOLV_IBUS_NO_SURROUNDING") == nullptr;
  const bool showsPreedit = std::getenv("TOLV_IBUS_NO_PREEDIT") == nullptr;
  ibus_input_context_set_capabilities(app.context,
                                      (showsPreedit ? IBUS_CAP_PREEDIT_TEXT : 0) | IBUS_CAP_FOCUS |
                                          (app.reportsSurrounding ? IBUS_CAP_SURROUNDING_TEXT : 0));
  ibus_input_context_focus_in(app.context);
  if (std::getenv("TOLV_IBUS_AT_ONCE") != nullptr) {
    ibus_input_context_set_engine(app.context, argv[1]);
  } else {
    if (!selectEngine(app.context, argv[1])) {
      std::fprintf(stderr, "engine %s never appeared on the bus\n", argv[1]);
      return 1;
    }
    settle();
  }
  for (int i = 2; i < argc; ++i) {
    const std::string step = argv[i];
    if (const auto named = namedKeys().find(step); named != namedKeys().end()) {
      type(app, named->second);
    } else if (step.starts_with("property:")) {
      ibus_input_context_property_activate(app.context, step.substr(9).c_str(), PROP_STATE_CHECKED);
      settle();
    } else if (step == "password") {
      ibus_input_context_set_content_type(app.context, IBUS_INPUT_PURPOSE_PASSWORD, 0);
      settle();
    } else if (step == "reset") {
      ibus_input_context_reset(app.context);
      settle();
    } else if (step == "focusout" || step == "focusin") {
      // The focus leaves the field (for another application), or comes back.
      if (step == "focusout") {
        ibus_input_context_focus_out(app.context);
      } else {
        ibus_input_context_focus_in(app.context);
      }
      settle();
    } else if (step.starts_with("field:")) {
      // Another field of the same input context takes the focus and then
      // reports its text, as every window does through GNOME's shell.
      reportText(app);
      settle();
      ibus_input_context_focus_out(app.context);
      settle();
      app.text.clear();
      append(app, step.substr(6).c_str());
      ibus_input_context_focus_in(app.context);
      reportText(app);
      settle();
    } else if (step.starts_with("panel:")) {
      if (!clickPanel(app, step.substr(6))) {
        std::fprintf(stderr, "no panel does %s\n", step.c_str());
        return 2;
      }
    } else if (step.starts_with("nocode:") || step.starts_with("azerty:")) {
      const bool azerty = step.starts_with("azerty:");
      for (const char c : step.substr(7)) {
        auto key = keyFor(c);
        if (!key) {
          std::fprintf(stderr, "no key types %c\n", c);
          return 2;
        }
        key->evdev = azerty ? azertyPlace(c).value_or(key->evdev) : 0;
        type(app, *key);
      }
    } else if (step == "shift") {
      // A tap: a toolkit passes the release on as the user makes it, right
      // after the press, not once the application has been idle (which a
      // busy machine stretches past the longest tap).
      reportText(app);
      ibus_input_context_process_key_event(app.context, IBUS_KEY_Shift_L, 42, 0);
      press(app, IBUS_KEY_Shift_L, 42, IBUS_SHIFT_MASK | IBUS_RELEASE_MASK);
    } else {
      for (const char c : step) {
        const auto key = keyFor(c);
        if (!key) {
          std::fprintf(stderr, "no key types %c\n", c);
          return 2;
        }
        type(app, *key);
      }
    }
  }
  std::printf("%s\n", utf8(app.text).c_str());
  if (!app.preedit.empty()) std::printf("preedit: %s\n", app.preedit.c_str());
  if (!app.lookup.empty()) std::printf("lookup:%s\n", app.lookup.c_str());
  if (!app.panelPreedit.empty()) std::printf("panel preedit: %s\n", app.panelPreedit.c_str());
  if (app.panel != nullptr) g_object_unref(app.panel);
  g_object_unref(app.context);
  g_object_unref(bus);
  return 0;
}
