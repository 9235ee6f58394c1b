#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TolvCore/Base/clipboard_entry.h"
#include "TolvType/Panels/non_activating_tool_panel.h"
#include "TolvType/Panels/tool_list_navigation.h"

namespace tolv::core {
class ClipboardHistory;
}  // namespace tolv::core

namespace tolv::app {

class ToolListRow;

// The floating list of the texts copied lately, newest first: a pick writes
// the text, exactly as copied, into the client that had the keyboard when
// the panel opened. Rows are deleted one text at a time; the whole history
// is cleared with two presses. The rows are a snapshot of the history taken
// when the content is built; the keys act on its current entries.
// Main thread only.
class ClipboardPanel final : public NonActivatingToolPanel {
 public:
  struct Services {
    core::ClipboardHistory* history = nullptr;
    // Seconds since 1970.
    std::function<double()> now;
    // Asks the other devices' clips when clip sync runs and is on.
    std::function<void()> pullClips;
    std::function<void()> openClipboardSettings;

    static Services standard();
  };

  static ClipboardPanel& shared();

  ClipboardPanel(Environment environment, Services services);
  ~ClipboardPanel() override;

  void show() override;
  bool handleKeyDown(const platform::InputMethodEvent& event) override;
  void refreshIfVisible();

  ToolListNavigation& navigation() { return navigation_; }

  // The age of a row copied at `at` when it is `now`, both in seconds since
  // 1970.
  static std::string relativeTime(double at, double now);

 protected:
  QWidget* makeContent() override;

 private:
  bool enabled() const;
  std::vector<core::ClipboardEntry> reloadNavigation(bool resetSelection);
  ToolListRow* makeRow(const core::ClipboardEntry& entry, const PanelPickDelivery::PickAction& action,
                   std::function<void(bool)> onHoverChange);
  QWidget* makeFooter();

  std::shared_ptr<core::ImeSettings> settings_;
  platform::Scheduler* mainQueue_;
  Services services_;
  ToolListNavigation navigation_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tolv::app
