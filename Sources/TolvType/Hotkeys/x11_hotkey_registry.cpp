/*
 * Holds hot keys as key grabs on the X root window and reports their presses and releases by id.
 * registerHotkey() turns a key code into a label, a keysym and then a keycode, and records the
 * combination in grabbed_ once X has accepted it. A socket notifier calls readEvents() when the
 * connection has data; that matches key events against grabbed_ and passes the id to handler_.
 * pressed_ remembers the last pressed id so that its release can be paired with it. Display owns
 * the connection and must outlive the grabs.
 */
#include "TolvType/Hotkeys/x11_hotkey_registry.h"

#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>

#include <QSocketNotifier>

// Xlib defines macros (Status, Bool, None, ...) that Qt's headers must not
// see, so it comes after them.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#undef Status

namespace tolv::app {
namespace {

// The X error of the last request, recorded by the handler below; X reports
// errors asynchronously, so a grab is synchronised before it is judged.
int lastError = 0;
// Xlib's default handler ends the program on an error, so this one stands in while grabs are
// tried. Its return value is ignored by Xlib.
int recordError(::Display*, XErrorEvent* event) {
  lastError = event->error_code;
  return 0;
}

// The keysym of a key label of DesktopKeyCombo; 0 when X has none.
KeySym keysymOf(std::string_view label) {
  static const std::pair<std::string_view, KeySym> named[] = {
      {"Space", XK_space},    {"Tab", XK_Tab},      {"↩", XK_Return}, {"⌫", XK_BackSpace},
      {"←", XK_Left},         {"→", XK_Right},      {"↑", XK_Up},     {"↓", XK_Down},
      {".", XK_period},       {",", XK_comma},      {"/", XK_slash},  {";", XK_semicolon},
      {"'", XK_apostrophe},   {"-", XK_minus},      {"=", XK_equal},  {"[", XK_bracketleft},
      {"]", XK_bracketright}, {"\\", XK_backslash}, {"`", XK_grave},
  };
  for (const auto& [name, keysym] : named) {
    if (name == label) return keysym;
  }
  // Letters map to the lower-case keysym ("C" gives XK_c) because readEvents() compares with the
  // unshifted keysym of the key.
  if (label.size() == 1 && label[0] >= 'A' && label[0] <= 'Z') return XK_a + (label[0] - 'A');
  if (label.size() == 1 && label[0] >= '0' && label[0] <= '9') return XK_0 + (label[0] - '0');
  // The size test keeps the letter F out; "F5" gives XK_F1 + 4, which is XK_F5. atoi reads on to
  // the first non-digit, so the label's text must be followed by one, such as a terminating null.
  if (label.size() > 1 && label[0] == 'F') return XK_F1 + (std::atoi(label.data() + 1) - 1);
  return 0;
}

// Bits other than these four are dropped. Grabbing, ungrabbing and event matching all use this
// mapping, so they have to agree on it.
unsigned int xModifiers(std::uint32_t modifiers) {
  unsigned int mask = 0;
  if ((modifiers & DesktopKeyCombo::kCommand) != 0) mask |= Mod4Mask;
  if ((modifiers & DesktopKeyCombo::kOption) != 0) mask |= Mod1Mask;
  if ((modifiers & DesktopKeyCombo::kControl) != 0) mask |= ControlMask;
  if ((modifiers & DesktopKeyCombo::kShift) != 0) mask |= ShiftMask;
  return mask;
}

// Caps Lock and Num Lock (Mod2 on common layouts) in every combination.
constexpr std::array<unsigned int, 4> kLockVariants{0, LockMask, Mod2Mask, LockMask | Mod2Mask};

}  // namespace

struct X11HotkeyRegistry::Display {
  ::Display* x = nullptr;
  std::unique_ptr<QSocketNotifier> notifier;
  ~Display() {
    // The notifier watches the connection's file descriptor, so it has to go before the connection
    // closes.
    notifier.reset();
    if (x != nullptr) XCloseDisplay(x);
  }
};

std::unique_ptr<X11HotkeyRegistry> X11HotkeyRegistry::open(std::string* error) {
  auto display = std::make_unique<Display>();
  display->x = XOpenDisplay(nullptr);
  if (display->x == nullptr) {
    if (error != nullptr) *error = "no X display";
    return nullptr;
  }
  // Without detectable auto-repeat, a held key would report a release before
  // every repeated press.
  XkbSetDetectableAutoRepeat(display->x, True, nullptr);
  // The constructor is private, which std::make_unique could not call.
  return std::unique_ptr<X11HotkeyRegistry>(new X11HotkeyRegistry(std::move(display)));
}

X11HotkeyRegistry::X11HotkeyRegistry(std::unique_ptr<Display> display) : display_(std::move(display)) {
  display_->notifier =
      std::make_unique<QSocketNotifier>(ConnectionNumber(display_->x), QSocketNotifier::Read);
  // The notifier is also the context object, so the connection ends with it; it is owned through
  // display_ and cannot call readEvents() after this object.
  QObject::connect(display_->notifier.get(), &QSocketNotifier::activated, display_->notifier.get(),
                   [this] { readEvents(); });
}

// unregisterHotkey() erases the entry, so the loop starts from begin() each time and ends. The
// display is still open here, as members are destroyed after this body.
X11HotkeyRegistry::~X11HotkeyRegistry() {
  while (!grabbed_.empty()) unregisterHotkey(grabbed_.begin()->first);
}

void X11HotkeyRegistry::installHandler(Handler handler) { handler_ = std::move(handler); }

void X11HotkeyRegistry::removeHandler() { handler_ = nullptr; }

HotkeyRegistry::Status X11HotkeyRegistry::registerHotkey(std::uint32_t id, DesktopKeyCombo combo) {
  const auto label = DesktopKeyCombo::labels().find(combo.code);
  const KeySym keysym = label == DesktopKeyCombo::labels().end() ? 0 : keysymOf(label->second);
  const KeyCode keycode = keysym == 0 ? 0 : XKeysymToKeycode(display_->x, keysym);
  if (keycode == 0) return BadValue;
  // X lets one client grab the same key again without an error, so a clash between two ids of this
  // program has to be found here.
  for (const auto& [other, held] : grabbed_) {
    if (held == combo && other != id) return BadAccess;
  }
  const Window root = DefaultRootWindow(display_->x);
  // Flushes out errors of earlier requests while the previous handler is still in place, so they
  // are not taken for a failed grab.
  XSync(display_->x, False);
  lastError = 0;
  const auto previous = XSetErrorHandler(recordError);
  // A grab matches the modifier state exactly, hence one per lock variant: Control alone (4) is
  // grabbed as 4, 6, 20 and 22.
  for (const unsigned int locks : kLockVariants) {
    XGrabKey(display_->x, keycode, xModifiers(combo.modifiers) | locks, root, False, GrabModeAsync,
             GrabModeAsync);
  }
  XSync(display_->x, False);
  const int status = lastError;
  // Some variants may have succeeded before one was refused; releasing all four leaves the
  // combination either fully held or not at all. The status is already copied, and the second sync
  // lets any further error arrive while recordError is installed.
  if (status != 0) {
    for (const unsigned int locks : kLockVariants) {
      XUngrabKey(display_->x, keycode, xModifiers(combo.modifiers) | locks, root);
    }
    XSync(display_->x, False);
  }
  XSetErrorHandler(previous);
  if (status == 0) grabbed_[id] = combo;
  return status;
}

// An unknown id is ignored. The label lookup cannot miss, because registerHotkey() stores only
// combinations whose code has a label.
void X11HotkeyRegistry::unregisterHotkey(std::uint32_t id) {
  const auto found = grabbed_.find(id);
  if (found == grabbed_.end()) return;
  const auto label = DesktopKeyCombo::labels().find(found->second.code);
  const KeyCode keycode = XKeysymToKeycode(display_->x, keysymOf(label->second));
  for (const unsigned int locks : kLockVariants) {
    XUngrabKey(display_->x, keycode, xModifiers(found->second.modifiers) | locks,
               DefaultRootWindow(display_->x));
  }
  // Sends the requests now; they would otherwise wait in Xlib's buffer and the keys would stay
  // held.
  XFlush(display_->x);
  grabbed_.erase(found);
}

std::optional<nlohmann::json> X11HotkeyRegistry::systemHotkeys() const { return nlohmann::json::array(); }

void X11HotkeyRegistry::readEvents() {
  constexpr unsigned int kChordBits = Mod4Mask | Mod1Mask | ControlMask | ShiftMask;
  // One wake-up of the notifier can stand for several events, so the queue is drained.
  while (XPending(display_->x) > 0) {
    XEvent event;
    XNextEvent(display_->x, &event);
    if (event.type != KeyPress && event.type != KeyRelease) continue;
    const KeySym keysym = XkbKeycodeToKeysym(display_->x, static_cast<KeyCode>(event.xkey.keycode), 0, 0);
    // Drops lock and mouse button bits: Control with Num Lock on (20) becomes 4 and equals the
    // mask of plain Control.
    const unsigned int held = event.xkey.state & kChordBits;
    // A release counts for the combination last pressed on that key, even
    // when its modifiers were let go first.
    if (event.type == KeyRelease) {
      if (!pressed_ || !grabbed_.contains(*pressed_)) continue;
      const auto label = DesktopKeyCombo::labels().find(grabbed_.at(*pressed_).code);
      if (keysymOf(label->second) != keysym) continue;
      // Clearing pressed_ makes one press yield at most one release. A release of some other key
      // has been skipped above and leaves it set.
      const auto id = *std::exchange(pressed_, std::nullopt);
      if (handler_) handler_(id, EventKind::released);
      continue;
    }
    for (const auto& [id, combo] : grabbed_) {
      const auto label = DesktopKeyCombo::labels().find(combo.code);
      if (keysymOf(label->second) != keysym || xModifiers(combo.modifiers) != held) continue;
      pressed_ = id;
      if (handler_) handler_(id, EventKind::pressed);
      // Leaving at once also means that the iteration does not continue over a map the handler may
      // have changed.
      break;
    }
  }
}

}  // namespace tolv::app
