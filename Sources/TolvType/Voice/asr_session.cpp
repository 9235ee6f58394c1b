#include "TolvType/Voice/asr_session.h"

#include <utility>

#include <QNetworkRequest>
#include <QUrl>

#include "Platform/Scheduling/serial_queue.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Foundation/service_request.h"
#include "TolvCore/Service/ai_error.h"
#include "TolvCore/Service/lang_codes.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Voice/system_asr_web_socket.h"

namespace tolv::app {
namespace {

using core::AiError;
using core::AsrProtocol;
using core::AsrStreamEvent;

constexpr std::chrono::seconds kUpgradeTimeout{60};

AsrStreamEvent errorEvent(AiError error) { return {AsrStreamEvent::Kind::error, {}, std::move(error)}; }

AsrStreamEvent disconnected() { return errorEvent(AiError::keyed("voice.err.disconnected")); }
AsrStreamEvent unreachable() { return errorEvent(AiError::keyed("voice.err.connectFailed")); }

// Tibetan is recognised per dialect, the one in the settings when the
// dictation starts.
std::string recognitionCode(std::string_view imeLanguage) {
  if (imeLanguage == "bo")
    return core::LangCodes::asrCode(imeLanguage,
                                    core::ImeSettings::shared()->get(core::SettingsKey::tibetanDialect));
  return core::LangCodes::asrCode(imeLanguage);
}

std::span<const std::uint8_t> bytesOf(std::span<const std::byte> chunk) {
  return {reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size()};
}

}  // namespace

std::shared_ptr<AsrSession> AsrSession::make(std::string_view baseURL, std::string_view imeLanguage,
                                             std::optional<std::string> token,
                                             TransportFactory transportFactory, EventHandler onEvent) {
  auto session = std::make_shared<AsrSession>(Key{}, imeLanguage, std::move(onEvent));
  session->open(baseURL, std::move(token), transportFactory);
  return session;
}

AsrSession::AsrSession(Key, std::string_view imeLanguage, EventHandler onEvent)
    : queue_(std::make_unique<platform::SerialQueue>(std::string(kQueueLabel))),
      asrCode_(recognitionCode(imeLanguage)),
      onEvent_(std::move(onEvent)),
      decoder_(asrCode_) {}

AsrSession::~AsrSession() {
  if (task_) task_->cancel(AsrWebSocketTransport::kGoingAway);
}

void AsrSession::open(std::string_view baseURL, std::optional<std::string> token,
                      const TransportFactory& transportFactory) {
  const auto address = core::acceptedWebSocketAddress(AsrProtocol::webSocketURL(baseURL));
  if (!address) {
    done_ = true;
    onEvent_(errorEvent(AiError::keyed("voice.err.badURL")));
    return;
  }
  QNetworkRequest request(*address);
  request.setTransferTimeout(static_cast<int>(std::chrono::milliseconds(kUpgradeTimeout).count()));
  core::setUiLanguage(request);
  if (token && !token->empty())
    request.setRawHeader("Authorization", QByteArray::fromStdString("Bearer " + *token));

  task_ = transportFactory ? transportFactory(request) : std::make_shared<SystemAsrWebSocket>(request);
  hop([transport = task_](AsrSession& self) { self.connect(transport); });
}

void AsrSession::hop(std::function<void(AsrSession&)> step) {
  queue_->async([weak = weak_from_this(), step = std::move(step)] {
    if (const auto self = weak.lock()) step(*self);
  });
}

// Transport callbacks hold the session and the transport weakly and move to
// the queue before they look at anything.
void AsrSession::connect(const std::shared_ptr<AsrWebSocketTransport>& transport) {
  if (done_) {
    transport->cancel(AsrWebSocketTransport::kGoingAway);
    return;
  }
  const std::weak_ptr<AsrSession> weakSelf = weak_from_this();
  const std::weak_ptr<AsrWebSocketTransport> weakTransport = transport;
  transport->resume(
      [weakSelf, weakTransport] {
        if (const auto self = weakSelf.lock()) {
          self->hop([weakTransport](AsrSession& session) { session.opened(weakTransport.lock().get()); });
        }
      },
      [weakSelf, weakTransport](int code) {
        if (const auto self = weakSelf.lock()) {
          self->hop([weakTransport, code](AsrSession& session) {
            session.closedByServer(weakTransport.lock().get(), code);
          });
        }
      });
  // Pending while the handshake runs.
  receiveLoop(transport);
}

core::AsrStreamEvent AsrSession::connectionEnded() const {
  // Only a connection that opened can have been lost.
  return startSubmitted_ ? disconnected() : unreachable();
}

void AsrSession::opened(const AsrWebSocketTransport* transport) {
  if (transport == nullptr || !current(transport) || startSubmitted_) return;
  startSubmitted_ = true;
  sendFrame(AsrProtocol::startFrame(asrCode_), FrameKind::start, task_);
}

void AsrSession::sendFrame(std::string text, FrameKind kind,
                           const std::shared_ptr<AsrWebSocketTransport>& transport) {
  const std::uint64_t id = nextFrameId_++;
  inFlight_ = InFlight{id, kind};
  const std::weak_ptr<AsrSession> weakSelf = weak_from_this();
  const std::weak_ptr<AsrWebSocketTransport> weakTransport = transport;
  transport->send(std::move(text), [weakSelf, weakTransport, id](bool succeeded) {
    if (const auto self = weakSelf.lock()) {
      self->hop([weakTransport, id, succeeded](AsrSession& session) {
        session.sent(weakTransport.lock().get(), id, succeeded);
      });
    }
  });
}

void AsrSession::sent(const AsrWebSocketTransport* transport, std::uint64_t frame, bool succeeded) {
  if (transport == nullptr || !current(transport)) return;
  if (!inFlight_ || inFlight_->id != frame) return;
  if (!succeeded) {
    terminate(AsrWebSocketTransport::kGoingAway, connectionEnded());
    return;
  }
  const FrameKind kind = inFlight_->kind;
  inFlight_.reset();
  if (kind == FrameKind::start) started_ = true;
  drain();
}

void AsrSession::send(std::span<const std::byte> pcm) {
  if (pcm.empty()) return;
  hop([chunk = std::vector<std::byte>(pcm.begin(), pcm.end())](AsrSession& self) mutable {
    if (self.done_ || self.finished_) return;
    self.pending_.push_back(std::move(chunk));
    self.drain();
  });
}

void AsrSession::finish() {
  hop([](AsrSession& self) {
    if (self.done_ || self.finished_) return;
    self.finished_ = true;
    self.drain();
  });
}

void AsrSession::cancel() {
  hop([](AsrSession& self) { self.terminate(AsrWebSocketTransport::kGoingAway, std::nullopt); });
}

void AsrSession::drain() {
  if (done_ || !started_ || inFlight_ || task_ == nullptr) return;
  if (pendingIndex_ >= pending_.size()) {
    if (finished_ && !endSubmitted_) {
      endSubmitted_ = true;
      sendFrame(AsrProtocol::endFrame(), FrameKind::end, task_);
    }
    return;
  }
  const std::vector<std::byte> chunk = std::move(pending_[pendingIndex_++]);
  // Sent audio is let go of in runs, so a long dictation over a slow link
  // keeps only what is still to go.
  if (pendingIndex_ == pending_.size()) {
    pending_.clear();
    pendingIndex_ = 0;
  } else if (pendingIndex_ >= kCompactionRun) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingIndex_));
    pendingIndex_ = 0;
  }
  sendFrame(AsrProtocol::audioFrame(bytesOf(chunk)), FrameKind::audio, task_);
}

void AsrSession::receiveLoop(const std::shared_ptr<AsrWebSocketTransport>& transport) {
  const std::weak_ptr<AsrSession> weakSelf = weak_from_this();
  const std::weak_ptr<AsrWebSocketTransport> weakTransport = transport;
  transport->receive([weakSelf, weakTransport](std::optional<std::string> text) {
    if (const auto self = weakSelf.lock()) {
      self->hop([weakTransport, text = std::move(text)](AsrSession& session) mutable {
        if (const auto transport = weakTransport.lock()) session.received(transport, std::move(text));
      });
    }
  });
}

void AsrSession::received(const std::shared_ptr<AsrWebSocketTransport>& transport,
                          std::optional<std::string> text) {
  if (!current(transport.get())) return;
  if (!text) {
    terminate(AsrWebSocketTransport::kGoingAway, connectionEnded());
    return;
  }
  handle(*text);
  if (current(transport.get())) receiveLoop(transport);
}

void AsrSession::handle(std::string_view text) {
  for (const auto& incoming : decoder_.receive(text)) {
    if (done_) return;
    switch (incoming.kind) {
      case AsrProtocol::Incoming::Kind::partial:
      case AsrProtocol::Incoming::Kind::final:
        onEvent_(*AsrProtocol::event(incoming));
        break;
      case AsrProtocol::Incoming::Kind::error:
        terminate(AsrWebSocketTransport::kGoingAway, AsrProtocol::event(incoming));
        break;
      case AsrProtocol::Incoming::Kind::closed:
        terminate(AsrWebSocketTransport::kNormalClosure, AsrProtocol::event(incoming));
        break;
      case AsrProtocol::Incoming::Kind::ignored:
        break;
    }
  }
}

void AsrSession::closedByServer(const AsrWebSocketTransport* transport, int code) {
  if (transport == nullptr || !current(transport)) return;
  if (code == AsrWebSocketTransport::kNormalClosure) {
    terminate(AsrWebSocketTransport::kNormalClosure, AsrStreamEvent{AsrStreamEvent::Kind::closed, {}, {}});
  } else {
    terminate(AsrWebSocketTransport::kGoingAway, connectionEnded());
  }
}

void AsrSession::terminate(int code, std::optional<AsrStreamEvent> event) {
  if (done_) return;
  done_ = true;
  if (event && event->kind == AsrStreamEvent::Kind::error) core::Log::speechFailure(event->error.statusCode);
  pending_.clear();
  pendingIndex_ = 0;
  inFlight_.reset();
  if (const auto transport = std::exchange(task_, nullptr)) transport->cancel(code);
  if (event) onEvent_(std::move(*event));
}

}  // namespace tolv::app
