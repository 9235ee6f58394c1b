#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QUuid>

// How the input-method service and the program's helper processes (install,
// activate, stop for update, settings) find each other: named ports after the
// bundle identifier and the process id. The service answers readiness
// requests on "<bundle id>.imk-ready.<pid>" and marks the handshake it speaks
// with "<bundle id>.imk-ready-v2.<pid>"; a helper marks itself with
// "<bundle id>.imk-helper.<pid>".
namespace tolv::app::InputServiceReadiness {

// The service's answer to one request.
struct Reply {
  QUuid nonce;  // the request's, echoed
  std::int32_t pid = 0;
  std::string build;
  bool ready = false;

  friend bool operator==(const Reply&, const Reply&) = default;
};

// Compact JSON with the four keys.
QByteArray encode(const Reply& reply);
// All four keys required, of their types; extra keys ignored.
std::optional<Reply> decodeReply(const QByteArray& json);
// A request's data: the UUID's upper-case canonical text as a JSON string.
QByteArray encodeNonce(const QUuid& nonce);
std::optional<QUuid> decodeNonce(const QByteArray& json);

// What one query found out about a process.
struct Status {
  enum class Case {
    notRunning,     // neither of the service's ports exists
    legacyService,  // a readiness port without the handshake marker: an older build
    unresponsive,   // the marker exists but no valid reply came
    buildMismatch,  // a valid reply of another build (in `build`)
    notReady,
    ready,
  };
  Case kind = Case::notRunning;
  std::string build;  // the reported build of buildMismatch

  friend bool operator==(const Status&, const Status&) = default;
};

std::string readinessPortName(std::string_view bundleID, std::int32_t pid);
std::string protocolMarkerName(std::string_view bundleID, std::int32_t pid);
std::string helperMarkerName(std::string_view bundleID, std::int32_t pid);

// Publishes the service's two ports, once per process (a later call changes
// nothing and answers true). `onNewClient` runs for the first requester and
// whenever a different process asks; `canRespond` gives the reply's "ready".
// Main thread only; false when a port could not be made.
bool publish(std::string_view bundleID, std::string_view build, std::function<void()> onNewClient,
             std::function<bool()> canRespond);
// The same with the main bundle's "CFBundleVersion" (empty when it has none).
bool publish(std::string_view bundleID, std::function<void()> onNewClient, std::function<bool()> canRespond);

// Marks this process as a helper, never the service.
bool publishHelper(std::string_view bundleID);

// Asks process `pid` whether it is the service, of which build, and ready.
// Blocks for at most about twice `timeoutSeconds`; starts and stops nothing.
Status status(std::string_view bundleID, std::int32_t pid, const std::optional<std::string>& expectedBuild,
              double timeoutSeconds);

}  // namespace tolv::app::InputServiceReadiness

namespace tolv::app::InputSourceInstaller {

// The service's entry: publishes its ports for the main bundle's identifier,
// logging when that fails (the service then runs without them).
void publishServiceEndpoint(std::function<void()> onNewClient, std::function<bool()> canRespond);

}  // namespace tolv::app::InputSourceInstaller
