#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <fcitx-utils/dbus/bus.h>
#include <fcitx-utils/dbus/servicewatcher.h>
#include <fcitx-utils/event.h>

namespace tolv::fcitx5addon {

// The add-on's line to the input-method service: a session-bus connection of
// its own on fcitx5's loop, the owner of the service's name as it changes,
// calls that wait a short time at most, and the service's signals, taken
// only from the owner of the name. fcitx5's loop waits during a call, so a
// service that does not answer in time is left alone until it answers a
// ping: first as late (a busy machine stalls it for a moment), then, when
// the ping is not answered in time either, as hung; a hung one is pinged at
// the next call.
class ServiceLink {
 public:
  struct Handlers {
    // A process owns the service's name (after start-up or a restart).
    std::function<void()> appeared;
    // The owner left the bus.
    std::function<void()> vanished;
    // The signal "Updated" of the owner.
    std::function<void(fcitx::dbus::Message&)> updated;
    // A late or hung owner answers again.
    std::function<void()> answersAgain;
    // A late owner did not answer the ping in time either.
    std::function<void()> hung;
  };

  // Throws what fcitx's bus throws when there is no session bus.
  ServiceLink(fcitx::EventLoop& loop, Handlers handlers);
  ~ServiceLink();
  ServiceLink(const ServiceLink&) = delete;
  ServiceLink& operator=(const ServiceLink&) = delete;

  bool onBus() const { return !owner_.empty(); }
  // The bus told who owns the service's name, if anyone: until then a
  // service already there would look absent.
  bool ownerKnown() const { return ownerKnown_; }
  // On the bus and answering calls.
  bool answers() const { return onBus() && answers_; }
  // On the bus, did not answer the last call in time, and may still answer
  // the ping sent then.
  bool late() const { return onBus() && !answers_ && pinging_ && !hung_; }
  // The owner said it can type (a service that is still loading its engine
  // would take keys and show nothing of them).
  bool readyToType() const { return onBus() && ready_; }
  // Counts the owners seen; a context the service was told of under an
  // earlier one is unknown to the present one.
  std::uint64_t generation() const { return generation_; }

  // A call of `member` to the present owner, to be filled with arguments.
  fcitx::dbus::Message methodCall(const char* member);
  // The answer to `call`; none when the service is not there, answers
  // with an error or not in time.
  std::optional<fcitx::dbus::Message> call(fcitx::dbus::Message& call);
  // Sends `message` without waiting for an answer.
  void send(fcitx::dbus::Message& message);

 private:
  void ownerChanged(const std::string& owner);
  void pingUntilAnswered();
  void askWhetherReady();

  fcitx::dbus::Bus bus_;
  Handlers handlers_;
  fcitx::dbus::ServiceWatcher watcher_;
  std::unique_ptr<fcitx::dbus::ServiceWatcherEntry> watch_;
  std::unique_ptr<fcitx::dbus::Slot> updates_;
  std::unique_ptr<fcitx::dbus::Slot> readySignal_;
  std::unique_ptr<fcitx::dbus::Slot> readyQuery_;
  std::unique_ptr<fcitx::dbus::Slot> ping_;
  std::string owner_;
  bool ownerKnown_ = false;
  bool answers_ = true;
  bool ready_ = false;
  bool pinging_ = false;
  bool hung_ = false;
  std::uint64_t generation_ = 0;
};

}  // namespace tolv::fcitx5addon
