// Types on KDE's compositor as a keyboard would, for the KWin desktop test:
// the keys go through KWin's fake input to the window that has the focus.
// KWin offers its fake input only to a program that a desktop file names
// with "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input".
//
//   tolv_fake_input_keys STEP...
//
// A step is "+KEY" (a key pressed and released: space, Return, BackSpace,
// Escape, Tab, Left, Right, Shift_L, Shift_R, comma, period, Page_Down...),
// "click:X,Y" (the left button at that point of the screen), "sleep:SECONDS"
// or a word whose characters are typed one by one on a US keyboard, Shift
// held for the shifted ones. Exits 1 when the compositor offers no fake
// input.
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <wayland-client.h>

#include "fake-input-client-protocol.h"

namespace {

struct Key {
  std::uint32_t code;
  bool shifted;
};

struct Named {
  std::string_view name;
  std::uint32_t code;
};

constexpr Named kNamed[] = {
    {"space", KEY_SPACE},      {"Return", KEY_ENTER},      {"BackSpace", KEY_BACKSPACE}, {"Escape", KEY_ESC},
    {"Tab", KEY_TAB},          {"Left", KEY_LEFT},         {"Right", KEY_RIGHT},         {"Up", KEY_UP},
    {"Down", KEY_DOWN},        {"Shift_L", KEY_LEFTSHIFT}, {"Shift_R", KEY_RIGHTSHIFT},  {"comma", KEY_COMMA},
    {"period", KEY_DOT},       {"Home", KEY_HOME},         {"End", KEY_END},             {"Page_Up", KEY_PAGEUP},
    {"Page_Down", KEY_PAGEDOWN},
};

// The US keyboard's rows: what each key types without and with Shift, from
// the row's first key code.
struct Row {
  std::string_view plain;
  std::string_view shifted;
  std::uint32_t first;
};

constexpr Row kRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", KEY_1},
    {"qwertyuiop[]", "QWERTYUIOP{}", KEY_Q},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", KEY_A},
    {"zxcvbnm,./", "ZXCVBNM<>?", KEY_Z},
};

std::optional<Key> keyOf(char character) {
  if (character == ' ') return Key{KEY_SPACE, false};
  if (character == '\\') return Key{KEY_BACKSLASH, false};
  if (character == '|') return Key{KEY_BACKSLASH, true};
  for (const auto& row : kRows) {
    if (const auto at = row.plain.find(character); at != std::string_view::npos)
      return Key{row.first + static_cast<std::uint32_t>(at), false};
    if (const auto at = row.shifted.find(character); at != std::string_view::npos)
      return Key{row.first + static_cast<std::uint32_t>(at), true};
  }
  return std::nullopt;
}

org_kde_kwin_fake_input* fakeInput = nullptr;

void announced(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
    fakeInput = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
  }
}

void removed(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kRegistryListener{announced, removed};

// Each change is seen by the compositor before the next one is sent, and
// the client with the focus gets a moment for it, as from a typist.
void send(wl_display* display, std::uint32_t code, bool pressed) {
  org_kde_kwin_fake_input_keyboard_key(fakeInput, code, pressed ? 1 : 0);
  wl_display_roundtrip(display);
  ::usleep(15'000);
}

void tap(wl_display* display, const Key& key) {
  if (key.shifted) send(display, KEY_LEFTSHIFT, true);
  send(display, key.code, true);
  send(display, key.code, false);
  if (key.shifted) send(display, KEY_LEFTSHIFT, false);
}

bool run(wl_display* display, std::string_view step) {
  if (step.starts_with("+")) {
    for (const auto& named : kNamed) {
      if (named.name == step.substr(1)) {
        tap(display, {named.code, false});
        return true;
      }
    }
    std::fprintf(stderr, "no key is named %s\n", std::string(step).c_str());
    return false;
  }
  if (step.starts_with("sleep:")) {
    ::usleep(static_cast<useconds_t>(std::atof(std::string(step.substr(6)).c_str()) * 1e6));
    return true;
  }
  if (step.starts_with("click:")) {
    const auto point = std::string(step.substr(6));
    double x = 0;
    double y = 0;
    if (std::sscanf(point.c_str(), "%lf,%lf", &x, &y) != 2) return false;
    org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput, wl_fixed_from_double(x), wl_fixed_from_double(y));
    wl_display_roundtrip(display);
    org_kde_kwin_fake_input_button(fakeInput, BTN_LEFT, 1);
    wl_display_roundtrip(display);
    org_kde_kwin_fake_input_button(fakeInput, BTN_LEFT, 0);
    wl_display_roundtrip(display);
    return true;
  }
  for (const char character : step) {
    const auto key = keyOf(character);
    if (!key) {
      std::fprintf(stderr, "no US key types %c\n", character);
      return false;
    }
    tap(display, *key);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no Wayland display\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, nullptr);
  wl_display_roundtrip(display);
  if (fakeInput == nullptr) {
    std::fprintf(stderr, "the compositor offers no fake input to this program\n");
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(fakeInput, "TolvType tests", "types the test's keys");
  for (int i = 1; i < argc; ++i) {
    if (!run(display, argv[i])) return 1;
  }
  wl_display_roundtrip(display);
  org_kde_kwin_fake_input_destroy(fakeInput);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return 0;
}
