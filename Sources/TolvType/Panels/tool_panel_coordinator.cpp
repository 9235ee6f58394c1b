/*
 * Keeps two pieces of shared state: the active panel, which gets the keys, and a list of the
 * registered panels, which get the appearance. Neither owns a panel, so a panel must be removed
 * before its memory goes.
 */
#include "TolvType/Panels/tool_panel_coordinator.h"

#include <algorithm>
#include <vector>

#include "TolvType/Panels/non_activating_tool_panel.h"

namespace tolv::app {
namespace {

// Panels leave both when they are destroyed, so neither dangles.
AnyNonActivatingToolPanel* active = nullptr;

std::vector<NonActivatingToolPanel*>& panels() {
  static std::vector<NonActivatingToolPanel*> all;
  return all;
}

}  // namespace

void ToolPanelCoordinator::willShow(AnyNonActivatingToolPanel& panel) {
  if (active == &panel) return;
  // The old panel hides before the new one is recorded, so a didHide sent from within hide()
  // cannot clear the new entry.
  if (active != nullptr) active->hide();
  active = &panel;
}

void ToolPanelCoordinator::didHide(const AnyNonActivatingToolPanel& panel) {
  // A report from a panel that is no longer active changes nothing.
  if (active == &panel) active = nullptr;
}

AnyNonActivatingToolPanel* ToolPanelCoordinator::activePanel() { return active; }

void ToolPanelCoordinator::applyAppearance(core::AppearanceMode mode) {
  // No panel may be added or removed during this loop, as that would invalidate its iterators.
  for (auto* panel : panels()) panel->applyAppearance(mode);
}

void ToolPanelCoordinator::dismiss() {
  if (active != nullptr) active->hide();
  active = nullptr;
}

void ToolPanelCoordinator::connect(InputControllerEnvironment::Tools& tools) {
  // The hooks read the active panel at each call, so one connect serves later panels too.
  tools.toolPanelVisible = [] { return active != nullptr && active->isVisible(); };
  tools.hideToolPanel = [] {
    if (active != nullptr) active->hide();
  };
  tools.toolPanelKeyDown = [](const platform::InputMethodEvent& event) {
    return active != nullptr && active->handleKeyDown(event);
  };
  tools.dismissToolPanel = &ToolPanelCoordinator::dismiss;
}

void ToolPanelCoordinator::add(NonActivatingToolPanel& panel) { panels().push_back(&panel); }

void ToolPanelCoordinator::remove(NonActivatingToolPanel& panel) {
  std::erase(panels(), &panel);
  didHide(panel);
}

}  // namespace tolv::app
