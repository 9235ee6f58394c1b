#include "TolvType/Controller/daemon_claim.h"

namespace tolv::app::DaemonClaim {

std::string portName(std::string_view bundleID, std::string_view daemon) {
  return std::string(bundleID) + ".daemon-service." + std::string(daemon);
}

Claim claim(std::string_view bundleID, std::string_view daemon) {
  const auto name = portName(bundleID, daemon);
  Claim claim;
  claim.port = platform::LocalMessagePort::create(name);
  // A port that could not be made for another reason turns no service away.
  claim.servedElsewhere = claim.port == nullptr && platform::RemoteMessagePort::exists(name);
  return claim;
}

}  // namespace tolv::app::DaemonClaim
