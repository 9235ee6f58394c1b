#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the fcitx5 add-on and the input-method service say to each other on
// the session bus. The add-on lives in fcitx5's process and hands every key
// of an input context that uses TolvType to the service; the service answers
// each call at once, with what the call changed in the client (commits,
// preedit, candidates) as batches of updates, and sends what changes later
// (a candidate list that arrives after the key) as the signal "Updated".
//
// Every method about a context but the four that change nothing the service
// answers ("SetSurroundingText", "SetCursorRect", "SetCapabilities",
// "DestroyContext", sent without a reply) begins with the context (t), the
// add-on's serial number of the call (u, counted per context from 1) and the
// sequence number of the last batch the add-on applied to that context (u;
// 0 before a service that took over the name sent any).
// The service keeps every batch the add-on has not acknowledged so and
// sends them again in its next answer: a batch the signal brought but the
// add-on had not yet read when the answer came is applied in its place, in
// order, and its signal is then left out as already applied.
//
//   FocusIn(t context, u serial, u acknowledged, s program, t capabilities) -> a(uua(usiiuasas))
//   FocusOut(t, u, u, b hostCommitted) -> a(uua(usiiuasas))
//       hostCommitted: fcitx5 (or the client) committed the client preedit
//       itself, as on a focus change, or the field turned into a password
//       field, which gets nothing of it; false when the input method was
//       switched away in a field that keeps the focus
//   Reset(t, u, u) -> a(uua(usiiuasas))
//   ProcessKey(t, u, u, u keysym, u keycode, u state, t sent) -> (b handled, a(uua(usiiuasas)))
//       keycode: the evdev code (0 unknown); state: X modifier mask, with
//       kReleaseMask for a release; sent: when the add-on sent it, in
//       microseconds of CLOCK_MONOTONIC. A key that arrives after the
//       add-on stopped waiting for it (kCallTimeoutMicroseconds) is not
//       taken: it waits in the add-on with the keys typed after it, and is
//       sent again with its serial once the service answers. The service
//       answers a key it already took, the last of the context, as it did,
//       without taking it again.
//   CandidateAction(t, u, u, u action, i row) -> a(uua(usiiuasas))
//   SetSurroundingText(t context, b known, s text, u cursor, u anchor)
//       cursor and anchor in characters
//   SetCursorRect(t context, i x, i y, i width, i height)
//   SetCapabilities(t context, t capabilities)
//   DestroyContext(t context)
//   Menu(t context) -> a(ssu) items
//       the context's input menu (the languages, English, the settings...),
//       shown among fcitx5's actions: every item's key ("2"; "2.0" for the
//       first item of item 2's submenu, after item 2), title and flags
//   ChooseMenuItem(t, u, u, s key) -> a(uua(usiiuasas))
//       the user chose the item of the last menu asked for
//   ChooseInputSource(t, u, u, s source) -> a(uua(usiiuasas))
//       the user switched the focused context to the input method `source`
//       (fcitx5's name of it), one of those TolvType lists per language
//   IsReady() -> b ready
//       whether the service can type: the engine of its input language is
//       loaded; until it says so, the add-on leaves the keys to the
//       application
//
//   signal Updated(t context, a(uua(usiiuasas)) batches)
//   signal Ready()
//       the service became ready to type
namespace tolv::platform::fcitx5 {

// The bundle of the service: its installer and the add-on take turns to
// start the service under its launch lock (Platform/Files/temporary_folder_name.h).
inline constexpr char kBundleIdentifier[] = "cn.sarvelun.inputmethod.TolvType";
// The service's object; its bus name is the bundle's connection name.
inline constexpr char kServiceName[] = "cn.sarvelun.inputmethod.TolvType_Connection";
inline constexpr char kServicePath[] = "/cn/sarvelun/inputmethod/TolvType/Fcitx5";
inline constexpr char kServiceInterface[] = "cn.sarvelun.inputmethod.TolvType.Fcitx5";
inline constexpr char kUpdatedSignal[] = "Updated";
inline constexpr char kReadySignal[] = "Ready";
inline constexpr char kIsReadyMethod[] = "IsReady";
// fcitx5's own name on the session bus.
inline constexpr char kFcitx5Name[] = "org.fcitx.Fcitx5";

// How long the add-on waits for an answer, fcitx5's loop waiting with it.
inline constexpr std::uint64_t kCallTimeoutMicroseconds = 1'500'000;

// The X modifier bit that marks a key release, as IBus marks it.
inline constexpr std::uint32_t kReleaseMask = 1U << 30;

// fcitx5's capability bits the service reads.
inline constexpr std::uint64_t kCapabilityPreedit = 1ULL << 1;
inline constexpr std::uint64_t kCapabilityPassword = 1ULL << 3;
// The client commits the preedit itself when it loses the focus or resets
// (Qt's fcitx5 module does).
inline constexpr std::uint64_t kCapabilityClientUnfocusCommit = 1ULL << 5;
inline constexpr std::uint64_t kCapabilitySurroundingText = 1ULL << 6;
// The cursor rectangle is relative to the client's window, not the screen;
// the add-on sets it too for a context of the compositor's text input,
// which gives fcitx5 no rectangle at all.
inline constexpr std::uint64_t kCapabilityRelativeRect = 1ULL << 24;
inline constexpr std::uint64_t kCapabilitySensitive = 1ULL << 36;
// The client takes the keys fcitx5 forwards as keys, in order with its
// commits (fcitx5's GTK 3 and Qt modules; its GTK 4 module drops them); the
// add-on sets it too for a context of a front that delivers forwarded keys
// itself (X's input methods, the compositor's text input).
inline constexpr std::uint64_t kCapabilityKeyEventOrderFix = 1ULL << 37;

// Firefox, Thunderbird and Chromium keep the preedit fcitx5's GTK module
// shows them in their own text and commit that copy themselves when a click
// ends the composition, and then reset; they are shown the keys as typed.
inline bool commitsShownPreedit(std::string_view program) {
  return program.starts_with("firefox") || program.starts_with("thunderbird") || program.starts_with("chromium");
}

// What one update does to the client.
enum class UpdateKind : std::uint32_t {
  commit = 1,             // text goes in at the caret
  deleteSurrounding = 2,  // first: offset from the caret, second: count, in characters
  preedit = 3,            // text, first: the caret in characters from its start; empty text ends it;
                          // its apostrophes part syllables: fcitx5 commits the text without them
  showCandidates = 4,     // rows, labels, first: page size, second: cursor, flags
  hideCandidates = 5,
  forwardKey = 6,  // first: key symbol, pressed and released
};

// Flags of a candidate list.
inline constexpr std::uint32_t kCursorVisible = 1U << 0;
inline constexpr std::uint32_t kVertical = 1U << 1;
// More rows can come after the last (the next page turns from the last).
inline constexpr std::uint32_t kMoreRows = 1U << 2;

// What the user did in fcitx5's candidate panel ("CandidateAction").
enum class CandidateAction : std::uint32_t {
  pagePrevious = 1,
  pageNext = 2,
  cursorPrevious = 3,
  cursorNext = 4,
  choose = 5,  // row: the row of the shown page, from 0
};

inline constexpr char kMenuMethod[] = "Menu";
inline constexpr char kChooseMenuItemMethod[] = "ChooseMenuItem";
inline constexpr char kChooseInputSourceMethod[] = "ChooseInputSource";

// Flags of a menu item.
inline constexpr std::uint32_t kMenuItemChecked = 1U << 0;
inline constexpr std::uint32_t kMenuItemSeparator = 1U << 1;
// The item does something when chosen (a heading of a submenu does not).
inline constexpr std::uint32_t kMenuItemChoosable = 1U << 2;

// One menu item as it crosses the bus, signature "(ssu)".
struct WireMenuItem {
  std::string key;
  std::string title;
  std::uint32_t flags = 0;

  friend bool operator==(const WireMenuItem&, const WireMenuItem&) = default;
};

// One update as it crosses the bus, signature "(usiiuasas)".
struct WireUpdate {
  std::uint32_t kind = 0;
  std::string text;
  std::int32_t first = 0;
  std::int32_t second = 0;
  std::uint32_t flags = 0;
  std::vector<std::string> rows;
  std::vector<std::string> labels;

  friend bool operator==(const WireUpdate&, const WireUpdate&) = default;
};

// The updates one turn of the service made in one context, signature
// "(uua(usiiuasas))": its sequence number (counted per context from 1) and
// the serial of the last call of the context the service had handled.
struct WireBatch {
  std::uint32_t sequence = 0;
  std::uint32_t serial = 0;
  std::vector<WireUpdate> updates;

  friend bool operator==(const WireBatch&, const WireBatch&) = default;
};

}  // namespace tolv::platform::fcitx5
