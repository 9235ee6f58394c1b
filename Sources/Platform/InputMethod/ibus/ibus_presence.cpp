/*
 * Opens a short-lived bus object, asks whether it is connected and drops it again.
 */
#include "Platform/InputMethod/ibus/ibus_presence.h"

#include <ibus.h>

namespace tolv::platform {

bool ibusDaemonAnswers() {
  ibus_init();
  auto* bus = ibus_bus_new();
  const bool connected = ibus_bus_is_connected(bus);
  g_object_unref(bus);
  return connected;
}

}  // namespace tolv::platform
