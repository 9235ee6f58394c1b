#pragma once

#include <QString>
#include <QWidget>

#include "TolvCore/Sync/sync_contracts.h"
#include "TolvType/Kit/kit_symbols.h"

namespace tolv::app {

class CrossDeviceModel;

// One device of the account in the sync page's device card: its platform's
// symbol, its name (with a "This Mac" badge on this computer's own row) over
// its platform, model and last activity, then, on this computer's row only,
// the pairing-code tip and button, and the rename and sign-out or remove
// buttons. Every button calls one operation of the model, which asks and
// reports itself; none is ever disabled.
class DeviceRowNew final : public QWidget {
 public:
  using Device = core::SyncContracts::Device;

  // The model must outlive the row.
  DeviceRowNew(CrossDeviceModel& model, Device device, QWidget* parent = nullptr);

  // "desktopcomputer" for "macos", "pc" for "windows", "iphone" for "ios",
  // "candybarphone" for anything else.
  static KitSymbol symbolName(std::string_view platform);
  // The name, or the model when the device has no name.
  static QString title(const Device& device);
  // Platform, model and the localised last activity, " · " between them.
  static QString subtitle(const Device& device);

 private:
  CrossDeviceModel& model_;
  Device device_;
};

}  // namespace tolv::app
