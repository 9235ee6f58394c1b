#pragma once

#include <QWidget>

namespace tolv::app {

class SettingsModel;

// The sheet that edits the applications which start in Latin mode: a menu of
// the running applications not yet listed and a button that chooses
// applications from disk, then the list with each application's icon, name
// (and identifier when the name differs) and a Remove button, or a note while
// it is empty; then Close. Every change is the model's and is stored at
// once. The list follows the model.
class LatinAppsSheet final : public QWidget {
 public:
  static constexpr int kWidth = 460;

  explicit LatinAppsSheet(SettingsModel& model, QWidget* parent = nullptr);
};

}  // namespace tolv::app
