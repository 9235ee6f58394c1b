// The notice websocket of the sync driver: connect, receive, dispatch, ping
// and reconnect.
#include <cmath>
#include <string>

#include <QNetworkRequest>

#include "TolvCore/Foundation/log.h"
#include "TolvCore/Foundation/service_request.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Sync/lexicon_sync.h"
#include "TolvType/Sync/sync_center.h"
#include "TolvType/Voice/asr_web_socket_transport.h"

namespace tolv::app {
namespace {

using core::Log;
using core::SettingsKey;
using core::SyncContracts;
using Kind = SyncContracts::Notice::Kind;

}  // namespace

// Makes a socket for the signed-in account, keeps it as ws_ and starts its receive loop. Without
// an account or an accepted address it returns with nothing scheduled, so a later attempt has to
// come from a caller.
void SyncCenter::connectWS() {
  const auto account = signedIn();
  if (!account) return;
  const auto text = SyncContracts::wsURL(backend_->currentBaseURL());
  // Only wss, or ws to this machine: the token must not travel in the clear.
  const auto address = text ? core::acceptedWebSocketAddress(*text) : std::nullopt;
  if (!address) return;
  QNetworkRequest request(*address);
  core::setUiLanguage(request);
  request.setRawHeader("Authorization",
                       QByteArray::fromStdString(SyncContracts::authorizationHeader(account->token())));

  const auto task = makeSocket_(request);
  // ws_ must be set before the task starts: opened, closed and the receive loop ignore a task that
  // is not ws_.
  ws_ = task;
  const std::weak_ptr<SyncCenter> weak = weak_from_this();
  // The task keeps these callbacks, so a strong pointer to it in them would make it own itself and
  // never be freed.
  const std::weak_ptr<Transport> weakTask = task;
  platform::Scheduler* queue = &mainQueue_;
  // The transport calls back on its own thread; its events are handled on
  // the main queue, keeping the task that reported.
  task->resume(
      [weak, weakTask, queue] {
        queue->post([weak, weakTask] {
          const auto self = weak.lock();
          const auto reporter = weakTask.lock();
          if (self && reporter) self->opened(reporter.get());
        });
      },
      [weak, weakTask, queue](int) {
        queue->post([weak, weakTask] {
          const auto self = weak.lock();
          const auto reporter = weakTask.lock();
          if (self && reporter) self->closed(reporter.get());
        });
      });
  receiveLoop(task, *account);
}

// Arms one receive; its handler deals with the message and then arms the next, so messages are
// handled one after another. The loop ends by itself once the task is no longer ws_ or the account
// is no longer accepted.
void SyncCenter::receiveLoop(const std::shared_ptr<Transport>& task, const Identity& account) {
  const std::weak_ptr<SyncCenter> weak = weak_from_this();
  const std::weak_ptr<Transport> weakTask = task;
  platform::Scheduler* queue = &mainQueue_;
  task->receive([weak, weakTask, queue, account](std::optional<std::string> message) {
    // Whether the loop goes on is decided on the main queue, where `ws_`
    // lives, before the next receive is armed.
    queue->post([weak, weakTask, account, message = std::move(message)] {
      const auto self = weak.lock();
      const auto current = weakTask.lock();
      if (!self || !current || current != self->ws_ || !self->accepts(account)) return;
      // No message means the connection is lost. closed() may report the same loss, but whichever
      // comes first clears ws_, and the other then fails its comparison with ws_. One loss thus
      // counts as one attempt.
      if (!message) {
        self->scheduleReconnect();
        return;
      }
      self->dispatch(SyncContracts::parseNotice(*message));
      // dispatch may have led to another socket or to none, and then this loop must not go on.
      if (current == self->ws_) self->receiveLoop(current, account);
    });
  });
}

// A notice only says what has changed; the content is fetched by the pull that it starts. Notices
// caused by this device are dropped, as it already has the change.
void SyncCenter::dispatch(const SyncContracts::Notice& notice) {
  const auto account = signedIn();
  if (!account) return;
  // A notice without an origin is acted on: the empty id is never ours.
  if (!notice.originDevice.empty() && notice.originDevice == deviceID_()) return;
  switch (notice.kind) {
    case Kind::clip:
      if (settings_->get(SettingsKey::syncClipboard)) pullClips();
      break;
    case Kind::phrases:
      if (settings_->get(SettingsKey::syncPhrases)) pullPhrases();
      break;
    case Kind::lexicon:
      if (settings_->get(SettingsKey::syncLexicon) && lexicon_) lexicon_->converge(notice.lang);
      break;
    case Kind::devices:
      // The list itself is not needed here: the call is made to renew deviceNames_.
      if (health_ && health_->devices) listDevices(*account, [](const std::vector<Device>&) {});
      break;
    case Kind::pong:
    case Kind::unknown:
      break;
  }
}

void SyncCenter::opened(const Transport* task) {
  if (task != ws_.get() || !activeAccount_ || !accepts(*activeAccount_)) return;
  // The count falls back only when a connection really opens, so attempts that fail before that
  // keep raising the number given to reconnectDelay.
  wsAttempt_ = 0;
  startPing();
  Log::info(Log::Category::net, "sync WS 已连接");
}

void SyncCenter::closed(const Transport* task) {
  if (task == ws_.get()) scheduleReconnect();
}

// A single-shot timer that arms itself again each time it fires, until dropSocket cancels it.
// pingTimer_ is cleared before the nested call, which would otherwise cancel a timer that has
// already fired.
void SyncCenter::startPing() {
  if (pingTimer_ != 0) mainQueue_.cancel(pingTimer_);
  pingTimer_ = mainQueue_.postAfter(kPingInterval, [weak = weak_from_this()] {
    const auto self = weak.lock();
    if (!self) return;
    self->pingTimer_ = 0;
    self->startPing();
    if (self->ws_) self->ws_->send(SyncContracts::pingFrame(), [](bool) {});
  });
}

void SyncCenter::dropSocket() {
  if (pingTimer_ != 0) mainQueue_.cancel(std::exchange(pingTimer_, 0));
  // ws_ is emptied before cancel runs, so a close reported because of it no longer matches ws_ and
  // starts no reconnect.
  if (ws_) std::exchange(ws_, nullptr)->cancel(kGoingAway);
}

// The socket and its ping are dropped in any case, even if no reconnect follows because sync is
// not eligible or the service offers no socket.
void SyncCenter::scheduleReconnect() {
  dropSocket();
  if (!eligible() || !health_ || !health_->ws) return;
  // The delay is taken from the count before it is raised: the first reconnect asks for attempt 0
  // and is logged as number 1.
  const double delay = SyncContracts::reconnectDelay(wsAttempt_);
  ++wsAttempt_;
  Log::info(Log::Category::net, "sync WS 断开," + std::to_string(static_cast<long long>(delay)) +
                                    "s 后重连(第 " + std::to_string(wsAttempt_) + " 次)");
  // Seconds become whole milliseconds, so a delay of 1.5 waits 1500.
  const auto wait = std::chrono::milliseconds(std::llround(delay * 1000));
  mainQueue_.postAfter(wait, [weak = weak_from_this()] {
    const auto self = weak.lock();
    // Another call may have connected during the wait; a second socket would take the place of the
    // first.
    if (self && !self->ws_) self->connectWS();
  });
}

}  // namespace tolv::app
