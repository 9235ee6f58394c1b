/*
 * Lets one process ask another, over named message ports, whether it is the running input service,
 * which build it runs and whether it can respond. On the service side, publish opens a marker port
 * and a readiness port whose handler turns a nonce into a JSON reply. On the asking side, status
 * looks for the marker first, then sends a fresh nonce and accepts only a reply that echoes it.
 * Both sides derive the port names from bundle identifier and process id, so they must agree on
 * both.
 */
#include "TolvType/Controller/input_service_readiness.h"

#include <unistd.h>

#include <cmath>
#include <limits>
#include <memory>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "Platform/Bundle/bundle.h"
#include "Platform/Processes/message_port.h"
#include "TolvCore/Foundation/log.h"

namespace tolv::app::InputServiceReadiness {
namespace {

using platform::LocalMessagePort;
namespace RemoteMessagePort = platform::RemoteMessagePort;

// The service side of the process; main thread only.
struct Published {
  // Also the sign that publication is complete: publish returns early once this is set, so it is
  // filled last.
  std::unique_ptr<LocalMessagePort> port;
  std::unique_ptr<LocalMessagePort> protocolMarker;
  std::unique_ptr<LocalMessagePort> helperMarker;
};

// A function-local static, built on first use, so the ports it owns stay held until the process
// exits.
Published& published() {
  static Published state;
  return state;
}

std::int32_t ownPid() { return static_cast<std::int32_t>(getpid()); }

// For example "a.b", "imk-ready" and 42 give "a.b.imk-ready.42".
std::string portName(std::string_view bundleID, std::string_view kind, std::int32_t pid) {
  return std::string(bundleID) + "." + std::string(kind) + "." + std::to_string(pid);
}

// Builds the replies of one publication, calling the new-client hook when the
// requester differs from the last one.
class Answerer {
 public:
  Answerer(std::string build, std::function<void()> onNewClient, std::function<bool()> canRespond)
      : build_(std::move(build)), onNewClient_(std::move(onNewClient)), canRespond_(std::move(canRespond)) {}

  Reply answer(const QUuid& nonce, std::int32_t requester) {
    // The flag makes the first request count as new whatever its id. Only the latest id is
    // remembered: requesters 7, 7, 9, 7 run the hook on the first, third and fourth request.
    if (!answeredOnce_ || requester != lastRequester_) {
      lastRequester_ = requester;
      answeredOnce_ = true;
      onNewClient_();
    }
    // canRespond_ is asked anew for each reply and after the hook, so the answer reflects whatever
    // the hook has just changed.
    return {nonce, ownPid(), build_, canRespond_()};
  }

 private:
  std::string build_;
  std::function<void()> onNewClient_;
  std::function<bool()> canRespond_;
  std::int32_t lastRequester_ = 0;
  bool answeredOnce_ = false;
};

}  // namespace

QByteArray encode(const Reply& reply) {
  QJsonObject object;
  object["nonce"] = reply.nonce.toString(QUuid::WithoutBraces).toUpper();
  object["pid"] = reply.pid;
  object["build"] = QString::fromStdString(reply.build);
  object["ready"] = reply.ready;
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Reply> decodeReply(const QByteArray& json) {
  const auto document = QJsonDocument::fromJson(json);
  if (!document.isObject()) return std::nullopt;
  const auto object = document.object();
  const auto nonce = object.value("nonce");
  const auto pid = object.value("pid");
  const auto build = object.value("build");
  const auto ready = object.value("ready");
  // A missing key reads as an undefined value and fails its type test, so absent and mistyped keys
  // are refused together.
  if (!nonce.isString() || !pid.isDouble() || !build.isString() || !ready.isBool()) return std::nullopt;
  const QUuid uuid = QUuid::fromString(nonce.toString());
  const double number = pid.toDouble();
  constexpr auto kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr auto kHighest = std::numeric_limits<std::int32_t>::max();
  // The range must be checked before the cast, since converting an out-of-range double to an
  // integer is undefined. 2147483648 fails the range test and 12.5 the floor test.
  if (uuid.isNull() || !(number >= kLowest && number <= kHighest) || number != std::floor(number))
    return std::nullopt;
  return Reply{uuid, static_cast<std::int32_t>(number), build.toString().toStdString(), ready.toBool()};
}

QByteArray encodeNonce(const QUuid& nonce) {
  return "\"" + nonce.toString(QUuid::WithoutBraces).toUpper().toLatin1() + "\"";
}

std::optional<QUuid> decodeNonce(const QByteArray& json) {
  // 36 characters of canonical text between the quotes.
  if (json.size() != 38 || json.front() != '"' || json.back() != '"') return std::nullopt;
  const QUuid uuid = QUuid::fromString(QLatin1StringView(json.mid(1, 36)));
  // Text that cannot be parsed comes back as a null UUID, so a genuine null UUID is refused along
  // with it.
  if (uuid.isNull()) return std::nullopt;
  return uuid;
}

std::string readinessPortName(std::string_view bundleID, std::int32_t pid) {
  return portName(bundleID, "imk-ready", pid);
}
std::string protocolMarkerName(std::string_view bundleID, std::int32_t pid) {
  return portName(bundleID, "imk-ready-v2", pid);
}
std::string helperMarkerName(std::string_view bundleID, std::int32_t pid) {
  return portName(bundleID, "imk-helper", pid);
}

bool publish(std::string_view bundleID, std::string_view build, std::function<void()> onNewClient,
             std::function<bool()> canRespond) {
  auto& state = published();
  if (state.port) return true;
  // Every start names its ports by its own process, so an ended service's
  // would stay for ever.
  LocalMessagePort::removeEnded();
  const auto pid = ownPid();
  // The marker is made before the readiness port: in the opposite order, a query arriving in
  // between would report legacyService. It stays a local until both exist, so a failure leaves the
  // shared state empty and a later call can try again.
  auto marker = LocalMessagePort::create(protocolMarkerName(bundleID, pid));
  if (!marker) return false;
  // Shared ownership keeps the handler copyable, and its copies then agree on who asked last.
  auto answerer =
      std::make_shared<Answerer>(std::string(build), std::move(onNewClient), std::move(canRespond));
  auto port = LocalMessagePort::create(
      readinessPortName(bundleID, pid),
      [answerer](std::int32_t messageId, const QByteArray& data) -> std::optional<QByteArray> {
        // The message id is the requester's process id, which status passes to the request, so
        // zero or less cannot name a requester.
        if (messageId <= 0 || data.isEmpty()) return std::nullopt;
        const auto nonce = decodeNonce(data);
        if (!nonce) return std::nullopt;
        return encode(answerer->answer(*nonce, messageId));
      });
  if (!port) return false;
  state.protocolMarker = std::move(marker);
  state.port = std::move(port);
  return true;
}

bool publish(std::string_view bundleID, std::function<void()> onNewClient, std::function<bool()> canRespond) {
  const auto build = platform::Bundle::main()->infoString("CFBundleVersion").value_or("");
  return publish(bundleID, build, std::move(onNewClient), std::move(canRespond));
}

bool publishHelper(std::string_view bundleID) {
  auto marker = LocalMessagePort::create(helperMarkerName(bundleID, ownPid()));
  if (!marker) return false;
  published().helperMarker = std::move(marker);
  return true;
}

Status status(std::string_view bundleID, std::int32_t pid, const std::optional<std::string>& expectedBuild,
              double timeoutSeconds) {
  using Case = Status::Case;
  const auto readiness = readinessPortName(bundleID, pid);
  // A process without the marker is judged by port existence alone and is sent nothing, as it may
  // not know the nonce handshake.
  if (!RemoteMessagePort::exists(protocolMarkerName(bundleID, pid))) {
    return {RemoteMessagePort::exists(readiness) ? Case::legacyService : Case::notRunning, {}};
  }
  const QUuid nonce = QUuid::createUuid();
  const auto data = RemoteMessagePort::request(readiness, ownPid(), encodeNonce(nonce), timeoutSeconds);
  if (!data) return {Case::unresponsive, {}};
  const auto reply = decodeReply(*data);
  // A crossed or stale reply is never taken for readiness.
  if (!reply || reply->nonce != nonce || reply->pid != pid) return {Case::unresponsive, {}};
  // The build is compared before readiness: expecting "12" and getting "11" gives buildMismatch
  // with "11" even if that service says it is ready. Without an expected build, any build passes.
  if (expectedBuild && reply->build != *expectedBuild) return {Case::buildMismatch, reply->build};
  return {reply->ready ? Case::ready : Case::notReady, {}};
}

}  // namespace tolv::app::InputServiceReadiness

namespace tolv::app::InputSourceInstaller {

void publishServiceEndpoint(std::function<void()> onNewClient, std::function<bool()> canRespond) {
  const auto bundleID = platform::Bundle::main()->identifier();
  // Without an identifier no port name can be formed, so this returns without publishing or
  // logging.
  if (!bundleID) return;
  if (!InputServiceReadiness::publish(*bundleID, std::move(onNewClient), std::move(canRespond))) {
    core::Log::warn(core::Log::Category::ipc, "[TolvType] 无法注册输入服务就绪端口");
  }
}

}  // namespace tolv::app::InputSourceInstaller
