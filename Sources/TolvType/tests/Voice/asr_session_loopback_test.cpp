// The recognition stream against a websocket server on the loopback address,
// through the system websocket.
#include <atomic>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QTcpServer>
#include <QWebSocket>
#include <nlohmann/json.hpp>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Service/asr_protocol.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/loopback_server.h"
#include "TolvType/Voice/asr_session.h"
#include "TolvType/Voice/system_asr_web_socket.h"
#include "TolvType/tests/loopback_web_socket_server.h"

namespace tolv::app {
namespace {

using core::AiError;
using core::AsrProtocol;
using core::AsrStreamEvent;
using core::testing::waitFor;
using Kind = AsrStreamEvent::Kind;

using LoopbackAsrServer = testing::LoopbackWebSocketServer;

// Counts the frames whose sends have not completed, around a real transport.
class CountingTransport final : public AsrWebSocketTransport {
 public:
  // Shared between the test and the completion callbacks, any of which may run on another thread
  // or after the transport is gone; hence the atomics and the shared ownership.
  struct Counts {
    std::atomic<int> inFlight = 0;
    std::atomic<int> most = 0;
  };
  CountingTransport(std::shared_ptr<AsrWebSocketTransport> inner, std::shared_ptr<Counts> counts)
      : inner_(std::move(inner)), counts_(std::move(counts)) {}

  void resume(OpenCallback onOpen, CloseCallback onClose) override {
    inner_->resume(std::move(onOpen), std::move(onClose));
  }
  void send(std::string text, SendCompletion completion) override {
    const int now = ++counts_->inFlight;
    // Raises the maximum without a lock. A failed exchange reloads most with the current value, so
    // the loop ends either by storing now or on finding that another thread has stored at least as
    // much. With now at 2 and most at 1, it stores 2.
    for (int most = counts_->most; now > most && !counts_->most.compare_exchange_weak(most, now);) {
    }
    // The callback holds the counts, not this transport, so it may still run after the transport
    // is destroyed.
    inner_->send(std::move(text), [counts = counts_, completion = std::move(completion)](bool sent) {
      // Has to come before completion(), which may start the next send at once. The other way
      // round, a correct one-at-a-time session would be counted as having two frames in flight.
      --counts->inFlight;
      completion(sent);
    });
  }
  void receive(ReceiveCompletion completion) override { inner_->receive(std::move(completion)); }
  void cancel(int code) override { inner_->cancel(code); }

 private:
  std::shared_ptr<AsrWebSocketTransport> inner_;
  std::shared_ptr<Counts> counts_;
};

class AsrSessionLoopbackTest : public ::testing::Test {
 protected:
  // The expected error messages below are in English. The language is global, so TearDown sets it
  // back to Chinese for other tests.
  void SetUp() override { core::L10n::apply(core::UiLanguage::en); }
  void TearDown() override { core::L10n::apply(core::UiLanguage::zh); }

  std::shared_ptr<AsrSession> start(const std::string& baseURL, std::string_view language = "zh",
                                    AsrSession::TransportFactory factory = nullptr) {
    // A null factory leaves the choice of transport to the session. Events may arrive on another
    // thread than the test's, so the callback and the readers share a lock.
    return AsrSession::make(baseURL, language, "t0k", std::move(factory), [this](AsrStreamEvent event) {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    });
  }
  std::vector<AsrStreamEvent> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  bool ended() {
    return waitFor([&] {
      // Works on one snapshot, so the emptiness check and the last event belong together. A closed
      // or an error event is the last one of a stream.
      const auto all = events();
      return !all.empty() && (all.back().kind == Kind::closed || all.back().kind == Kind::error);
    });
  }
  void clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

  // Differs from unreachable_ by whether the connection was ever open; both have status 0, as no
  // server code is involved.
  const AsrStreamEvent lost_{
      Kind::error, {}, AiError{"Connection to the voice service was lost", 0, std::nullopt}};
  const AsrStreamEvent unreachable_{
      Kind::error, {}, AiError{"Couldn't connect to the voice service", 0, std::nullopt}};

 private:
  std::mutex mutex_;
  std::vector<AsrStreamEvent> events_;
};

// A ramp that starts at index, so neighbouring chunks differ and a swap would show. The values
// wrap at 256, which makes pcm(0) and pcm(256) equal.
std::vector<std::byte> pcm(int index) {
  std::vector<std::byte> bytes(3200);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::byte>((index + static_cast<int>(i)) & 0xff);
  return bytes;
}

TEST_F(AsrSessionLoopbackTest, ADictationStreamsInOrderAndEndsWithANormalClosure) {
  LoopbackAsrServer server([](LoopbackAsrServer::Connection& connection, const std::string& message) {
    // The server stays silent until the end frame, then sends a last sentence with status 2, which
    // lets the session close the stream normally.
    if (message == AsrProtocol::endFrame()) {
      connection.socket->sendTextMessage(
          QStringLiteral(R"({"data":{"text":"你好","is_complete":true,"status":2}})"));
    }
  });
  const auto counts = std::make_shared<CountingTransport::Counts>();
  auto session = start(server.baseURL(), "zh", [counts](const QNetworkRequest& request) {
    return std::make_shared<CountingTransport>(std::make_shared<SystemAsrWebSocket>(request), counts);
  });
  std::vector<std::string> expected{AsrProtocol::startFrame("zh")};
  for (int i = 0; i < 300; ++i) {
    const auto chunk = pcm(i);
    expected.push_back(
        AsrProtocol::audioFrame({reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size()}));
    // Sent without waiting, so the chunks pile up faster than the socket takes them and the
    // session has to queue them.
    session->send(chunk);
  }
  session->finish();
  expected.push_back(AsrProtocol::endFrame());

  ASSERT_TRUE(ended());
  EXPECT_EQ(events(), (std::vector<AsrStreamEvent>{{Kind::final, "你好", {}}, {Kind::closed, {}, {}}}));
  // The client's events can come before the server has seen the closure, so the messages and close
  // code are read only after the server notes the disconnect.
  ASSERT_TRUE(waitFor([&] { return !server.connections.empty() && server.first().disconnected; }));
  EXPECT_EQ(server.first().messages, expected);
  EXPECT_EQ(server.first().clientCloseCode, 1000);
  // No frame was handed to the socket before the previous send had completed.
  EXPECT_EQ(counts->most, 1);
  EXPECT_EQ(server.first().request.rawHeader("Authorization").toStdString(), "Bearer t0k");
  EXPECT_EQ(server.first().request.rawHeader("X-Tolv-UI-Language").toStdString(), "en");
}

TEST_F(AsrSessionLoopbackTest, SilenceFromTheServerTimesOutAsALostConnection) {
  // Without a handler the server accepts messages and never answers, so the short timeout below
  // has to end the stream.
  LoopbackAsrServer server;
  auto session = start(server.baseURL(), "zh", [](const QNetworkRequest& request) {
    return std::make_shared<SystemAsrWebSocket>(request, std::chrono::milliseconds(50));
  });
  session->send(pcm(0));
  ASSERT_TRUE(ended());
  EXPECT_EQ(events(), std::vector<AsrStreamEvent>{lost_});
  ASSERT_TRUE(waitFor([&] { return !server.connections.empty() && server.first().disconnected; }));
  // The start frame and one chunk got through, so the connection had been open and counts as lost.
  EXPECT_EQ(server.first().messages.size(), 2u);
  EXPECT_EQ(server.first().clientCloseCode, 1001);

  // A server that takes the connection but never answers the handshake:
  // nothing was ever connected to lose.
  QTcpServer silent;
  // Port 0 lets the system pick a free one. The TCP connection succeeds, but nothing answers the
  // websocket upgrade.
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  clear();
  session = start("http://127.0.0.1:" + std::to_string(silent.serverPort()), "zh",
                  [](const QNetworkRequest& request) {
                    return std::make_shared<SystemAsrWebSocket>(request, std::chrono::milliseconds(50));
                  });
  ASSERT_TRUE(ended());
  EXPECT_EQ(events(), std::vector<AsrStreamEvent>{unreachable_});
}

TEST_F(AsrSessionLoopbackTest, EachLanguageStartsWithItsRecognitionCode) {
  struct Case {
    const char* language;
    core::TibetanDialect dialect;
    const char* code;
  };
  // Tibetan has three codes, chosen by the dialect setting. The "zh" row with the Amdo dialect
  // shows that the setting does not affect another language.
  const Case cases[] = {
      {"mvf", core::TibetanDialect::weizang, "mw"},        {"mn_cyrl", core::TibetanDialect::weizang, "mn"},
      {"bo", core::TibetanDialect::weizang, "zw-wz"},      {"bo", core::TibetanDialect::amdo, "zw-ad"},
      {"bo", core::TibetanDialect::kham, "zw-kb"},         {"ug", core::TibetanDialect::weizang, "ww"},
      {"kk_arab", core::TibetanDialect::weizang, "kk-cn"}, {"zh", core::TibetanDialect::amdo, "zh"},
      {"latin", core::TibetanDialect::weizang, "en"},
  };
  // One server takes all the sessions, so the connection number i belongs to case i. That holds
  // because each round waits for its own connection before the next one starts.
  LoopbackAsrServer server;
  const auto settings = core::ImeSettings::shared();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.language) + " " + c.code);
    // Has to be set before the session starts, as the start frame already carries the code.
    settings->set(core::SettingsKey::tibetanDialect, c.dialect);
    auto session = start(server.baseURL(), c.language);
    ASSERT_TRUE(
        waitFor([&] { return server.connections.size() > i && !server.connections[i]->messages.empty(); }));
    const auto frame = nlohmann::json::parse(server.connections[i]->messages[0]);
    EXPECT_EQ(frame["business"]["language"], c.code);
    EXPECT_EQ(frame["data"]["status"], 0);
    session->cancel();
  }
  // The settings are shared by the whole process, so the last dialect must not stay behind.
  settings->resetToDefaults();
}

TEST_F(AsrSessionLoopbackTest, TheServersClosingDecidesHowTheStreamEnds) {
  struct Case {
    const char* name;
    std::function<void(QWebSocket&)> close;
    bool normal;
  };
  const Case cases[] = {
      {"normal closure", [](QWebSocket& s) { s.close(QWebSocketProtocol::CloseCodeNormal); }, true},
      {"error closure", [](QWebSocket& s) { s.close(QWebSocketProtocol::CloseCodeWrongDatatype); }, false},
      {"dropped",
       [](QWebSocket& s) {
         // abort() throws away unsent data; flushing first gives the message a way out before the
         // connection drops.
         s.flush();
         s.abort();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    // Each case has its own server. The session's start frame is enough to trigger the handler, so
    // no audio is sent.
    LoopbackAsrServer server([&](LoopbackAsrServer::Connection& connection, const std::string&) {
      // Data messages are read as UTF-8 with what is not UTF-8 replaced.
      connection.socket->sendBinaryMessage(QByteArray(R"({"data":{"text":"a)") + "\xff" + R"("}})");
      c.close(*connection.socket);
    });
    auto session = start(server.baseURL(), "latin");
    ASSERT_TRUE(ended());
    // EF BF BD is U+FFFD in UTF-8, which takes the place of the single byte 0xff.
    const AsrStreamEvent partial{Kind::partial, "a\xEF\xBF\xBD", {}};
    // Text received before the closing is still reported, and the stream then ends with exactly
    // one event: closed for a normal closure, an error otherwise.
    EXPECT_EQ(events(), (std::vector<AsrStreamEvent>{
                            partial, c.normal ? AsrStreamEvent{Kind::closed, {}, {}} : lost_}));
  }

  clear();
  QTcpServer refused;
  ASSERT_TRUE(refused.listen(QHostAddress::LocalHost, 0));
  const auto port = refused.serverPort();
  // Listening briefly finds a free port; once it is closed, nothing listens there and the
  // connection is refused.
  refused.close();
  auto session = start("http://127.0.0.1:" + std::to_string(port));
  ASSERT_TRUE(ended());
  EXPECT_EQ(events(), std::vector<AsrStreamEvent>{unreachable_});
}

}  // namespace
}  // namespace tolv::app
