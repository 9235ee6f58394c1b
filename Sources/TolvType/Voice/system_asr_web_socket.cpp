#include "TolvType/Voice/system_asr_web_socket.h"

#include <algorithm>
#include <deque>
#include <utility>

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

namespace tolv::app {
namespace {

// How long a released socket may take over its closing handshake before it
// is dropped.
constexpr std::chrono::seconds kClosingGrace{5};

// The thread of every recognition socket: started on first use, stopped at
// the end of the process.
QThread& networkThread() {
  static struct Holder {
    Holder() {
      thread.setObjectName(QStringLiteral("asr-network"));
      thread.start();
    }
    ~Holder() {
      thread.quit();
      thread.wait();
    }
    QThread thread;
  } holder;
  return holder.thread;
}

}  // namespace

// The socket and its bookkeeping, used only on the network thread.
class SystemAsrWebSocket::Connection final : public QObject {
 public:
  Connection(const QNetworkRequest& request, std::chrono::milliseconds requestTimeout)
      : request_(request), requestTimeout_(requestTimeout) {
    idle_.setParent(this);
    socket_.setParent(this);
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, [this] { fail(); });
    connect(&socket_, &QWebSocket::connected, this, [this] {
      restartIdle();
      if (onOpen_) onOpen_();
    });
    connect(&socket_, &QWebSocket::textMessageReceived, this,
            [this](const QString& text) { arrived(text.toStdString()); });
    // fromUtf8 replaces what is not UTF-8.
    connect(&socket_, &QWebSocket::binaryMessageReceived, this,
            [this](const QByteArray& data) { arrived(QString::fromUtf8(data).toStdString()); });
    connect(&socket_, &QWebSocket::bytesWritten, this, [this] { completeSends(); });
    // Emitted for our own close too; before it the server's closing frame
    // has set the close code.
    connect(&socket_, &QWebSocket::aboutToClose, this, [this] {
      if (closing_ || failed_) return;
      idle_.stop();
      if (onClose_) onClose_(static_cast<int>(socket_.closeCode()));
      fail();
    });
    connect(&socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this] { fail(); });
    connect(&socket_, &QWebSocket::disconnected, this, [this] {
      fail();
      if (retired_) deleteLater();
    });
  }

  void resume(OpenCallback onOpen, CloseCallback onClose) {
    onOpen_ = std::move(onOpen);
    onClose_ = std::move(onClose);
    const auto transfer = std::chrono::milliseconds(request_.transferTimeout());
    idle_.start(transfer.count() > 0 ? std::min(transfer, requestTimeout_) : requestTimeout_);
    socket_.open(request_);
  }

  void send(const std::string& text, SendCompletion completion) {
    if (failed_ || socket_.state() != QAbstractSocket::ConnectedState) {
      completion(false);
      return;
    }
    if (socket_.sendTextMessage(QString::fromStdString(text)) <= 0 && !text.empty()) {
      completion(false);
      return;
    }
    sends_.push_back(std::move(completion));
    completeSends();
  }

  void receive(ReceiveCompletion completion) {
    if (!inbox_.empty()) {
      auto text = std::move(inbox_.front());
      inbox_.pop_front();
      completion(std::move(text));
    } else if (failed_) {
      completion(std::nullopt);
    } else {
      receiving_ = std::move(completion);
    }
  }

  void cancel(int code) {
    forget();
    close(code);
  }

  // The owner has let go: close unless closed, then delete once the socket
  // is down or the grace time has passed.
  void retire() {
    forget();
    close(kGoingAway);
    retired_ = true;
    if (socket_.state() == QAbstractSocket::UnconnectedState) {
      deleteLater();
      return;
    }
    QTimer::singleShot(kClosingGrace, this, [this] {
      socket_.abort();
      deleteLater();
    });
  }

 private:
  void restartIdle() { idle_.start(requestTimeout_); }

  void arrived(std::string text) {
    if (failed_) return;
    restartIdle();
    if (receiving_) {
      std::exchange(receiving_, nullptr)(std::move(text));
    } else {
      inbox_.push_back(std::move(text));
    }
  }

  // Every frame handed over so far has left once nothing waits to be written.
  void completeSends() {
    if (socket_.bytesToWrite() > 0) return;
    for (auto pending = std::exchange(sends_, {}); auto& completion : pending) completion(true);
  }

  // Receiving has failed for good: the pending receive and sends learn it.
  void fail() {
    if (failed_) return;
    failed_ = true;
    idle_.stop();
    if (receiving_) std::exchange(receiving_, nullptr)(std::nullopt);
    for (auto pending = std::exchange(sends_, {}); auto& completion : pending) completion(false);
  }

  // Nothing reaches the owner any more.
  void forget() {
    onOpen_ = nullptr;
    onClose_ = nullptr;
    receiving_ = nullptr;
    sends_.clear();
    inbox_.clear();
    failed_ = true;
    idle_.stop();
  }

  void close(int code) {
    if (closing_) return;
    closing_ = true;
    if (socket_.state() == QAbstractSocket::ConnectedState) {
      socket_.close(static_cast<QWebSocketProtocol::CloseCode>(code));
    } else {
      socket_.abort();
    }
  }

  QNetworkRequest request_;
  std::chrono::milliseconds requestTimeout_;
  QWebSocket socket_;
  QTimer idle_;
  OpenCallback onOpen_;
  CloseCallback onClose_;
  ReceiveCompletion receiving_;
  std::deque<std::string> inbox_;
  std::vector<SendCompletion> sends_;
  bool failed_ = false;   // receiving has ended
  bool closing_ = false;  // we have closed
  bool retired_ = false;
};

SystemAsrWebSocket::SystemAsrWebSocket(const QNetworkRequest& request,
                                       std::chrono::milliseconds requestTimeout)
    : connection_(new Connection(request, requestTimeout)) {
  connection_->moveToThread(&networkThread());
}

SystemAsrWebSocket::~SystemAsrWebSocket() {
  QMetaObject::invokeMethod(
      connection_, [connection = connection_] { connection->retire(); }, Qt::QueuedConnection);
}

void SystemAsrWebSocket::resume(OpenCallback onOpen, CloseCallback onClose) {
  QMetaObject::invokeMethod(
      connection_,
      [connection = connection_, onOpen = std::move(onOpen), onClose = std::move(onClose)]() mutable {
        connection->resume(std::move(onOpen), std::move(onClose));
      },
      Qt::QueuedConnection);
}

void SystemAsrWebSocket::send(std::string text, SendCompletion completion) {
  QMetaObject::invokeMethod(
      connection_,
      [connection = connection_, text = std::move(text), completion = std::move(completion)]() mutable {
        connection->send(text, std::move(completion));
      },
      Qt::QueuedConnection);
}

void SystemAsrWebSocket::receive(ReceiveCompletion completion) {
  QMetaObject::invokeMethod(
      connection_,
      [connection = connection_, completion = std::move(completion)]() mutable {
        connection->receive(std::move(completion));
      },
      Qt::QueuedConnection);
}

void SystemAsrWebSocket::cancel(int code) {
  QMetaObject::invokeMethod(
      connection_, [connection = connection_, code] { connection->cancel(code); }, Qt::QueuedConnection);
}

}  // namespace tolv::app
