#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QtGlobal>

#include "TolvType/Kit/we_binding.h"

class QObject;

namespace tolv::app {

// The state of one open dropdown list and its keyboard model: which entry
// carries the check mark, which one is highlighted, how many arrow-key moves
// it has had, and whether the list has ended. Knows nothing of windows: the
// presenter hands it key codes and modifiers and acts on the outcome. A
// session is never reopened; each opening makes a new one. Main thread only.
class WeDropdownSession {
 public:
  // The answer to one key.
  struct Outcome {
    enum class Kind {
      ignored,  // not for the list: the key passes on
      handled,  // consumed; the list stays open
      close,    // the list ends, with `pick` chosen or none
    };
    Kind kind = Kind::ignored;
    std::optional<int> pick;
    // The key still reaches its window once the list has closed.
    bool passThrough = false;

    static Outcome ignored() { return {Kind::ignored, std::nullopt, false}; }
    static Outcome handled() { return {Kind::handled, std::nullopt, false}; }
    static Outcome close(std::optional<int> pick, bool passThrough) {
      return {Kind::close, pick, passThrough};
    }

    friend bool operator==(const Outcome&, const Outcome&) = default;
  };

  // A `selectedIndex` outside the entries selects nothing; the selected entry
  // starts highlighted, else the first one, else none.
  WeDropdownSession(int itemCount, std::optional<int> selectedIndex);
  WeDropdownSession(const WeDropdownSession&) = delete;
  WeDropdownSession& operator=(const WeDropdownSession&) = delete;

  int itemCount() const { return itemCount_; }
  std::optional<int> selectedIndex() const { return selectedIndex_; }
  std::optional<int> highlightedIndex() const { return highlighted_.value(); }
  std::uint64_t keyboardNavigationRevision() const { return revision_.value(); }
  bool isClosed() const { return closed_; }

  // Highlights the entry under the pointer; nothing once closed or outside
  // the entries. Arrow-key moves go through `keyDown`.
  void hover(int index);
  // Ends the list; afterwards the session ignores everything.
  void close() { closed_ = true; }

  // Up and Down move the highlight one entry, clamped at both ends; Return,
  // keypad Enter and Space pick the highlighted entry; Tab (Shift included)
  // and Escape close without a pick, Tab passing on. With Ctrl, Alt or Meta
  // held, and after the end, every key is ignored; so are all other keys.
  Outcome keyDown(int key, Qt::KeyboardModifiers modifiers);

  // Calls `onChange` after each change of the highlight, and `onNavigate`
  // after each arrow-key move, while `context` lives.
  void observeHighlight(QObject* context, std::function<void()> onChange);
  void observeNavigation(QObject* context, std::function<void()> onNavigate);

 private:
  void move(int step);

  int itemCount_;
  std::optional<int> selectedIndex_;
  WeState<std::optional<int>> highlighted_;
  WeState<std::uint64_t> revision_{0};
  bool closed_ = false;
};

}  // namespace tolv::app
