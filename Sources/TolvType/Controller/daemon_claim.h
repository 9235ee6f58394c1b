#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Platform/Processes/message_port.h"

// One service per IBus daemon. A service started while another one serves
// the same daemon (a keeper starting the service again after a crash while
// the daemon starts one of its own for a field) would otherwise stay queued
// for the component's bus name for as long as it runs, idle beside the one
// that serves, its background work doubled. A service claims the daemon
// once it reaches it and before it offers anything. The claim is a port named
// after the bundle and the daemon, so it ends with its process (a crash, a
// kill); a quitting service gives it up as it starts to quit, so that one
// started while it still saves and exits serves after it.
namespace tolv::app::DaemonClaim {

std::string portName(std::string_view bundleID, std::string_view daemon);

struct Claim {
  // Held until destroyed; none when a live process holds the claim or the
  // port could not be made.
  std::unique_ptr<platform::LocalMessagePort> port;
  bool servedElsewhere = false;  // a live process holds the claim
};

Claim claim(std::string_view bundleID, std::string_view daemon);

}  // namespace tolv::app::DaemonClaim
