#include "Platform/InputMethod/fcitx5/addon/service_link.h"

#include <utility>

#include <fcitx-utils/log.h>

#include "Platform/InputMethod/fcitx5/addon/tolvtype_log.h"
#include "Platform/InputMethod/fcitx5/fcitx5_protocol.h"

namespace tolv::fcitx5addon {
namespace {

namespace protocol = platform::fcitx5;

// How long a ping of a service that stopped answering may take, sent as a
// call is given up on: the keys typed meanwhile wait for it that long.
constexpr std::uint64_t kPingTimeoutMicroseconds = 5'000'000;
// How long the question whether the service is ready may take.
constexpr std::uint64_t kReadyQueryTimeoutMicroseconds = 5'000'000;

bool isTimeout(const fcitx::dbus::Message& reply) {
  const auto name = reply.errorName();
  return name == "org.freedesktop.DBus.Error.NoReply" || name == "org.freedesktop.DBus.Error.Timeout" ||
         name == "org.freedesktop.DBus.Error.TimedOut";
}

}  // namespace

ServiceLink::ServiceLink(fcitx::EventLoop& loop, Handlers handlers)
    : bus_(fcitx::dbus::BusType::Session), handlers_(std::move(handlers)), watcher_(bus_) {
  bus_.attachEventLoop(&loop);
  updates_ = bus_.addMatch(fcitx::dbus::MatchRule("", protocol::kServicePath, protocol::kServiceInterface,
                                                  protocol::kUpdatedSignal),
                           [this](fcitx::dbus::Message& message) {
                             // Only the owner of the service's name speaks for the service.
                             if (onBus() && message.sender() == owner_ && handlers_.updated)
                               handlers_.updated(message);
                             return true;
                           });
  readySignal_ = bus_.addMatch(fcitx::dbus::MatchRule("", protocol::kServicePath, protocol::kServiceInterface,
                                                      protocol::kReadySignal),
                               [this](fcitx::dbus::Message& message) {
                                 if (onBus() && message.sender() == owner_ && !ready_) {
                                   ready_ = true;
                                   TOLV_ADDON_LOG(Info) << "the TolvType service is ready to type";
                                 }
                                 return true;
                               });
  watch_ = watcher_.watchService(
      protocol::kServiceName,
      [this](const std::string&, const std::string&, const std::string& owner) { ownerChanged(owner); });
}

ServiceLink::~ServiceLink() {
  readyQuery_.reset();
  readySignal_.reset();
  ping_.reset();
  watch_.reset();
  updates_.reset();
  bus_.detachEventLoop();
}

void ServiceLink::ownerChanged(const std::string& owner) {
  ownerKnown_ = true;
  if (owner == owner_) return;
  const bool hadOwner = onBus();
  owner_ = owner;
  answers_ = true;
  pinging_ = false;
  hung_ = false;
  ready_ = false;
  ping_.reset();
  readyQuery_.reset();
  if (hadOwner && handlers_.vanished) handlers_.vanished();
  if (onBus()) {
    ++generation_;
    TOLV_ADDON_LOG(Info) << "the TolvType service is on the bus as " << owner_;
    askWhetherReady();
    if (handlers_.appeared) handlers_.appeared();
  }
}

// Asked once per owner, after the match on its signal is in place: a
// service that was not ready then says so by the signal when it is.
void ServiceLink::askWhetherReady() {
  auto query = bus_.createMethodCall(owner_.c_str(), protocol::kServicePath, protocol::kServiceInterface,
                                     protocol::kIsReadyMethod);
  readyQuery_ = query.callAsync(kReadyQueryTimeoutMicroseconds, [this, owner = owner_](fcitx::dbus::Message& reply) {
    if (owner != owner_) return true;
    bool ready = false;
    if (reply.isError()) {
      // A service of an earlier build knows no such question: it types once it answers.
      ready = reply.errorName() == "org.freedesktop.DBus.Error.UnknownMethod";
    } else {
      reply >> ready;
    }
    if (ready && !ready_) {
      ready_ = true;
      TOLV_ADDON_LOG(Info) << "the TolvType service is ready to type";
    }
    return true;
  });
}

fcitx::dbus::Message ServiceLink::methodCall(const char* member) {
  return bus_.createMethodCall(owner_.c_str(), protocol::kServicePath, protocol::kServiceInterface, member);
}

std::optional<fcitx::dbus::Message> ServiceLink::call(fcitx::dbus::Message& call) {
  if (!onBus()) return std::nullopt;
  if (!answers_) {
    if (!pinging_) pingUntilAnswered();
    return std::nullopt;
  }
  auto reply = call.call(protocol::kCallTimeoutMicroseconds);
  if (!reply.isError()) return reply;
  if (isTimeout(reply)) {
    TOLV_ADDON_LOG(Warn) << "the TolvType service did not answer in time; the keys typed meanwhile wait for it";
    answers_ = false;
    pingUntilAnswered();
  } else {
    TOLV_ADDON_LOG(Warn) << "the TolvType service refused a call: " << reply.errorName();
  }
  return std::nullopt;
}

void ServiceLink::send(fcitx::dbus::Message& message) {
  if (answers()) message.send();
}

// One ping at a time; one that is not answered either leaves the next to
// the next call.
void ServiceLink::pingUntilAnswered() {
  pinging_ = true;
  auto ping = bus_.createMethodCall(owner_.c_str(), "/", "org.freedesktop.DBus.Peer", "Ping");
  ping_ = ping.callAsync(kPingTimeoutMicroseconds, [this, owner = owner_](fcitx::dbus::Message& reply) {
    if (owner != owner_) return true;
    pinging_ = false;
    if (!reply.isError() || !isTimeout(reply)) {
      answers_ = true;
      hung_ = false;
      TOLV_ADDON_LOG(Info) << "the TolvType service answers again";
      if (handlers_.answersAgain) handlers_.answersAgain();
    } else if (!std::exchange(hung_, true)) {
      TOLV_ADDON_LOG(Warn) << "the TolvType service does not answer; keys go to the application until it does";
      if (handlers_.hung) handlers_.hung();
    }
    return true;
  });
}

}  // namespace tolv::fcitx5addon
