#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

namespace tolv::app {

// The keyboard side of a list panel (phrases, clipboard history): the panel
// hands it the keys the client did not take; it keeps the highlighted row,
// moves it with Up and Down and confirms it with Return or keypad Enter.
// The list views draw the highlight from `selectedIndex` and scroll to it
// only when `keyboardRevision` changes, so hovering never scrolls.
//
// Main thread only.
class ToolListNavigation final : public QObject {
  Q_OBJECT

 public:
  // Runs with the confirmed row's index and text.
  using Confirm = std::function<void(int index, const std::string& text)>;

  explicit ToolListNavigation(QObject* parent = nullptr);

  std::optional<int> selectedIndex() const { return selectedIndex_; }
  // The list views assign it too (a row under the pointer).
  void setSelectedIndex(std::optional<int> index);
  std::uint64_t keyboardRevision() const { return keyboardRevision_; }
  const std::vector<std::string>& items() const { return items_; }

  // Takes the rows the list shows now. An empty list clears the highlight;
  // otherwise it goes to row 0 when `resetSelection` is set or it no longer
  // fits, and stays put else.
  void updateItems(std::vector<std::string> items, bool resetSelection);

  // A key of the panel, as a macOS key code with modifier-flag bits; true
  // when it was used. Keys with Control, Option or Command are never used.
  bool handleKeyDown(std::uint16_t keyCode, std::uint32_t modifiers, const Confirm& onConfirm);

 Q_SIGNALS:
  // After every assignment of the highlight, also of an equal value.
  void selectedIndexChanged();
  void keyboardRevisionChanged();

 private:
  void moveTo(int index);

  std::optional<int> selectedIndex_;
  std::uint64_t keyboardRevision_ = 0;
  std::vector<std::string> items_;
};

}  // namespace tolv::app
