#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QSize>
#include <QWidget>

namespace tolv::app::PanelChromeRenderer {

// One tool panel to draw: the file stem, the size of the framed panel in
// points and the panel, which draws from `fixture` (models, stores and
// their folder) and is destroyed before it.
struct PanelCase {
  std::string name;
  QSize size;
  std::shared_ptr<void> fixture;
  std::unique_ptr<QWidget> view;
};

// The ten tool panels in their frames, each over fixture content made
// afresh: nothing is asked of the service, no code is sent, and no history,
// phrase or clipboard file of the user is written. Empty when no private
// folder for the fixtures' stores can be made.
std::vector<PanelCase> cases();

}  // namespace tolv::app::PanelChromeRenderer
