/*
 * Runs an AsrSession over a scripted transport, so the test decides when the connection opens,
 * each send completes, a reply arrives or the connection closes. The fixture's start() hands the
 * current transport to the session and records requests and events under a lock, since callbacks
 * may come from another thread. Most tests then call open(), which takes the session past its
 * start frame, and go on with replies or failures. Positive checks wait with a long limit, while
 * checks that nothing more happens wait just 20 ms.
 */
#include "TolvType/Voice/asr_session.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QNetworkRequest>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Foundation/runtime_issues.h"
#include "TolvCore/Service/asr_protocol.h"
#include "TolvCore/tests/loopback_server.h"
#include "TolvType/tests/Voice/scripted_transport.h"

namespace tolv::app {
namespace {

using core::AiError;
using core::AsrProtocol;
using core::AsrStreamEvent;
using core::testing::waitFor;
using testing::ScriptedTransport;
using Kind = AsrStreamEvent::Kind;

// The first byte is seed * 31 modulo 256. As 31 is odd, two seeds less than 256 apart never start
// alike, so frames sent in the wrong order do not match.
std::vector<std::byte> chunk(std::size_t size, int seed) {
  std::vector<std::byte> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::byte>((seed * 31 + static_cast<int>(i)) & 0xff);
  return bytes;
}

std::string audioFrame(const std::vector<std::byte>& bytes) {
  // Expected frames come from the same protocol functions, so the tests here check which frames
  // leave and in what order, not how they are encoded.
  return AsrProtocol::audioFrame({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

AsrStreamEvent textEvent(Kind kind, std::string text) { return {kind, std::move(text), {}}; }
AsrStreamEvent closedEvent() { return {Kind::closed, {}, {}}; }
// A status of 0 marks a failure found on this side; an error reported by the server carries its
// code instead.
AsrStreamEvent errorEvent(std::string message, int status) {
  return {Kind::error, {}, AiError{std::move(message), status, std::nullopt}};
}

// A session over a scripted transport, with its events recorded.
class AsrSessionTest : public ::testing::Test {
 protected:
  // The expected messages are in English, and the language is global, so TearDown sets it back.
  void SetUp() override { core::L10n::apply(core::UiLanguage::en); }
  void TearDown() override { core::L10n::apply(core::UiLanguage::zh); }

  std::shared_ptr<AsrSession> start(std::string_view language = "zh",
                                    std::optional<std::string> token = "t0k",
                                    std::string_view baseURL = "https://api.example.cn/") {
    return AsrSession::make(
        baseURL, language, std::move(token),
        [this](const QNetworkRequest& request) {
          std::lock_guard lock(mutex);
          requests.push_back(request);
          // Hands out whatever the member holds at that moment. A test that starts a second
          // session must replace transport first, or both would share one script.
          return transport;
        },
        [this](AsrStreamEvent event) {
          std::lock_guard lock(mutex);
          events.push_back(std::move(event));
        });
  }
  // Opens the connection and completes the start frame.
  void open() {
    // Opening waits until the session is receiving as well, because a reply or a failed receive
    // needs a pending receive to answer.
    ASSERT_TRUE(waitFor([&] { return transport->resumed() && transport->receiving(); }));
    transport->open();
    ASSERT_TRUE(waitFor([&] { return transport->frames().size() == 1; }));
    // Without this completion no audio would ever leave, as each frame waits for the one before
    // it.
    transport->complete(0);
  }
  std::vector<AsrStreamEvent> recorded() {
    // Returns a copy, so callers can compare it while further events come in.
    std::lock_guard lock(mutex);
    return events;
  }
  // Short waits check that nothing more comes.
  bool eventsReach(std::size_t count, int timeoutMs = 15000) {
    // Returns as soon as there are enough events. Expecting false from eventsReach(2, 20)
    // therefore says that no second event came within 20 ms.
    return waitFor([&] { return recorded().size() >= count; }, timeoutMs);
  }
  // Waits until the session has handled what came before: it receives
  // again only after that.
  void replied(const std::string& text) {
    ASSERT_TRUE(waitFor([&] { return transport->receiving(); }));
    ASSERT_TRUE(transport->reply(text));
  }

  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
  std::mutex mutex;
  std::vector<QNetworkRequest> requests;
  std::vector<AsrStreamEvent> events;
};

TEST_F(AsrSessionTest, AudioWaitsForTheStartFrameAndEveryFrameWaitsForTheOneBefore) {
  auto session = start("zh");
  const auto first = chunk(3200, 1);
  const auto second = chunk(10, 2);
  session->send(first);
  // An empty chunk makes no frame: just four are expected below, from the start, two chunks and
  // the end.
  session->send({});
  session->send(second);
  session->finish();
  ASSERT_TRUE(waitFor([&] { return transport->resumed() && transport->receiving(); }));
  // Audio and the end were all queued before the connection opened, and not even the start frame
  // may leave until then.
  EXPECT_TRUE(transport->frames().empty());

  transport->open();
  ASSERT_TRUE(waitFor([&] { return transport->frames().size() == 1; }));
  const std::vector<std::string> expected{AsrProtocol::startFrame("zh"), audioFrame(first),
                                          audioFrame(second), AsrProtocol::endFrame()};
  for (std::size_t frame = 0; frame < expected.size(); ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_TRUE(waitFor([&] { return transport->frames().size() == frame + 1; }));
    EXPECT_EQ(transport->frames()[frame], expected[frame]);
    // Nothing more leaves before this frame's send completes, and a
    // completion that comes again changes nothing.
    EXPECT_FALSE(waitFor([&] { return transport->frames().size() > frame + 1; }, 20));
    transport->complete(frame);
    // Completes the previous frame a second time. If that were taken for the completion of the
    // current frame, two frames could be in flight.
    if (frame > 0) transport->complete(frame - 1);
  }
  // Audio after finishing is dropped, and nothing follows the end frame.
  session->send(chunk(8, 3));
  EXPECT_FALSE(waitFor([&] { return transport->frames().size() > expected.size(); }, 20));
  EXPECT_EQ(transport->mostInFlight(), 1);
  EXPECT_TRUE(recorded().empty());
}

TEST_F(AsrSessionTest, ThreeHundredWaitingChunksLeaveInOrderOneAtATime) {
  // The start frame carries the recognition code, so "mn_cyrl" is expected as "mn".
  auto session = start("mn_cyrl");
  open();
  std::vector<std::string> expected{AsrProtocol::startFrame("mn")};
  for (int i = 0; i < 300; ++i) {
    const auto bytes = chunk(64, i);
    expected.push_back(audioFrame(bytes));
    session->send(bytes);
  }
  session->finish();
  expected.push_back(AsrProtocol::endFrame());
  // The network completes each send as soon as it sees it.
  ASSERT_TRUE(waitFor([&] {
    // Every poll completes the pending send, which lets the next frame leave, until all 302 are
    // out: the start, 300 chunks and the end.
    transport->completeAll();
    return transport->frames().size() == expected.size();
  }));
  EXPECT_EQ(transport->frames(), expected);
  EXPECT_EQ(transport->mostInFlight(), 1);
}

TEST_F(AsrSessionTest, RepliesBecomeEventsUntilTheLastSentenceClosesTheStream) {
  auto session = start("mvf");
  open();
  replied(R"({"data":{"text":"ᠰᠠᠢᠨ","status":1}})");
  // A reply without text produces no event, which is why four replies give three text events and
  // the closing one.
  replied(R"({"data":{"status":1}})");
  replied(R"({"data":{"text":"ᠰᠠᠢᠨ","is_complete":true,"status":1}})");
  // A finished sentence is kept and put in front of what follows, here with a space between the
  // two. Status 2 marks the last sentence, after which the session closes with 1000.
  replied(R"({"data":{"text":"ᠪᠠᠢᠨ᠎ᠠ","is_complete":true,"status":2}})");
  ASSERT_TRUE(eventsReach(4));
  EXPECT_EQ(recorded(),
            (std::vector<AsrStreamEvent>{textEvent(Kind::partial, "ᠰᠠᠢᠨ"), textEvent(Kind::final, "ᠰᠠᠢᠨ"),
                                         textEvent(Kind::final, "ᠰᠠᠢᠨ ᠪᠠᠢᠨ᠎ᠠ"), closedEvent()}));
  EXPECT_EQ(transport->cancelCodes(), std::vector<int>{1000});
  // Nothing is received or reported afterwards, and cancelling does nothing.
  EXPECT_FALSE(transport->receiving());
  // The server's own closure comes after the stream has already ended, so it must not add a second
  // closed event.
  transport->close(1000);
  session->cancel();
  EXPECT_FALSE(eventsReach(5, 20));
  EXPECT_EQ(transport->cancelCodes(), std::vector<int>{1000});
}

TEST_F(AsrSessionTest, ChineseSentencesJoinWithoutSpaces) {
  auto session = start("zh");
  open();
  replied(R"({"data":{"text":"你好。","is_complete":true}})");
  replied(R"({"data":{"text":"世界","is_complete":false}})");
  ASSERT_TRUE(eventsReach(2));
  // The partial text includes the sentence finished before it, joined without a space for Chinese.
  EXPECT_EQ(recorded()[1], textEvent(Kind::partial, "你好。世界"));
}

TEST_F(AsrSessionTest, AServerErrorEndsTheStreamWithOneErrorAndIsReported) {
  std::mutex issuesMutex;
  std::vector<std::string> issues;
  core::RuntimeIssues::shared()->configure(
      [&](const std::string&, const std::string& summary, const std::string& detail) {
        std::lock_guard lock(issuesMutex);
        issues.push_back(summary + " " + detail);
      });
  auto session = start("ug");
  open();
  // The code becomes the error's status, and the message is trimmed of its spaces and line break.
  replied(R"({"code":40123,"message":"  quota exceeded\n"})");
  ASSERT_TRUE(eventsReach(1));
  // False, because the session no longer has a receive pending after the error. The normal closure
  // that follows must not turn into a second event.
  EXPECT_FALSE(transport->reply(R"({"data":{"status":2}})"));
  transport->close(1000);
  EXPECT_FALSE(eventsReach(2, 20));
  EXPECT_EQ(recorded(), std::vector<AsrStreamEvent>{errorEvent("quota exceeded", 40123)});
  EXPECT_EQ(transport->cancelCodes(), std::vector<int>{1001});
  // Draining first gets the report into the list before it is read. The empty configuration then
  // drops the handler, which refers to local variables of this test.
  core::RuntimeIssues::shared()->drain();
  core::RuntimeIssues::shared()->configure({});
  std::lock_guard lock(issuesMutex);
  // The report carries the code and leaves out the server's message.
  EXPECT_EQ(issues, std::vector<std::string>{"在线语音识别 code=40123"});
}

TEST_F(AsrSessionTest, ConnectionFailuresEndTheStreamAsDisconnected) {
  // The last member is the code the session closes with: 1000 when the server closed normally,
  // 1001 for the failures.
  struct Case {
    const char* name;
    std::function<void(ScriptedTransport&)> fail;
    AsrStreamEvent event;
    int code;
  };
  const auto lost = errorEvent("Connection to the voice service was lost", 0);
  const Case cases[] = {
      {"server closes normally", [](ScriptedTransport& t) { t.close(1000); }, closedEvent(), 1000},
      {"server closes otherwise", [](ScriptedTransport& t) { t.close(1011); }, lost, 1001},
      {"receiving fails", [](ScriptedTransport& t) { t.reply(std::nullopt); }, lost, 1001},
      {"a send fails", [](ScriptedTransport& t) { t.complete(1, false); }, lost, 1001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before start(), which passes this transport on. The events are cleared as well,
    // since each round expects exactly one.
    transport = std::make_shared<ScriptedTransport>();
    events.clear();
    auto session = start("kk_arab");
    open();
    session->send(chunk(4, 1));
    // Frame 0 is the start and frame 1 the audio, still uncompleted, so that the last case has a
    // send to fail.
    ASSERT_TRUE(waitFor([&] { return transport->frames().size() == 2; }));
    c.fail(*transport);
    ASSERT_TRUE(eventsReach(1));
    // Later news of the same connection is ignored.
    transport->complete(1);
    transport->close(1000);
    session->send(chunk(4, 2));
    session->finish();
    EXPECT_FALSE(eventsReach(2, 20));
    EXPECT_EQ(recorded(), std::vector<AsrStreamEvent>{c.event});
    EXPECT_EQ(transport->cancelCodes(), std::vector<int>{c.code});
    // The chunk and the end sent after the failure produced no frames.
    EXPECT_EQ(transport->frames().size(), 2u);
  }
}

TEST_F(AsrSessionTest, AConnectionThatNeverOpenedCouldNotConnect) {
  const auto unreachable = errorEvent("Couldn't connect to the voice service", 0);
  // The same kinds of failure as after an open connection, but before it opens they are reported
  // as being unable to connect, not as a loss.
  const std::pair<const char*, std::function<void(ScriptedTransport&)>> failures[] = {
      {"refused", [](ScriptedTransport& t) { t.close(1006); }},
      {"the handshake fails", [](ScriptedTransport& t) { t.reply(std::nullopt); }},
  };
  for (const auto& [name, fail] : failures) {
    SCOPED_TRACE(name);
    transport = std::make_shared<ScriptedTransport>();
    events.clear();
    auto session = start("zh");
    // Audio queued before the failure is dropped along with the connection: no frame may have
    // left.
    session->send(chunk(4, 1));
    ASSERT_TRUE(waitFor([&] { return transport->resumed() && transport->receiving(); }));
    fail(*transport);
    ASSERT_TRUE(eventsReach(1));
    EXPECT_EQ(recorded(), std::vector<AsrStreamEvent>{unreachable});
    EXPECT_TRUE(transport->frames().empty());
  }
}

TEST_F(AsrSessionTest, CancellingEndsWithoutAnEventAtAnyPoint) {
  {
    SCOPED_TRACE("while connecting");
    auto session = start();
    session->cancel();
    ASSERT_TRUE(waitFor([&] { return transport->cancelCodes() == std::vector<int>{1001}; }));
    // An opening that arrives after the cancellation must not send the start frame.
    transport->open();
    EXPECT_FALSE(waitFor([&] { return !transport->frames().empty(); }, 20));
  }
  {
    SCOPED_TRACE("while streaming");
    transport = std::make_shared<ScriptedTransport>();
    auto session = start();
    open();
    session->send(chunk(4, 1));
    session->cancel();
    ASSERT_TRUE(waitFor([&] { return transport->cancelCodes() == std::vector<int>{1001}; }));
    transport->completeAll();
    transport->reply(R"({"data":{"text":"x","is_complete":true,"status":2}})");
    // The chunk may or may not have left before the cancellation took effect, so one frame or two
    // are both right. What matters is that no event follows, even though the reply would have
    // ended the stream.
    EXPECT_LE(transport->frames().size(), 2u);
  }
  {
    SCOPED_TRACE("by letting go");
    transport = std::make_shared<ScriptedTransport>();
    auto session = start();
    open();
    // Giving up the last reference must close the connection. If a pending callback kept the
    // session alive, this wait would time out.
    session.reset();
    EXPECT_TRUE(waitFor([&] { return transport->cancelCodes() == std::vector<int>{1001}; }));
  }
  // The events are not cleared between the blocks, so one check covers all three ways of
  // cancelling.
  EXPECT_FALSE(eventsReach(1, 20));
}

TEST_F(AsrSessionTest, TheUpgradeRequestCarriesTheTokenOnlyWhenThereIsOne) {
  struct Case {
    const char* name;
    std::optional<std::string> token;
    const char* authorization;
  };
  // An empty token counts as none. A null authorization means that the header must be absent, not
  // merely empty.
  const Case cases[] = {
      {"token", "t0k", "Bearer t0k"}, {"empty token", "", nullptr}, {"no token", std::nullopt, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    requests.clear();
    auto session = start("zh", c.token);
    // Checked without waiting, so the transport has to be requested before start() returns.
    ASSERT_EQ(requests.size(), 1u);
    const QNetworkRequest& request = requests[0];
    // The scheme changes from https to wss, and the trailing slash of the base address does not
    // double up with the path.
    EXPECT_EQ(request.url().toString().toStdString(), "wss://api.example.cn/api/v1/ai/asr");
    EXPECT_EQ(request.rawHeader("X-Tolv-UI-Language").toStdString(), "en");
    EXPECT_EQ(request.hasRawHeader("Authorization"), c.authorization != nullptr);
    if (c.authorization != nullptr) {
      EXPECT_EQ(request.rawHeader("Authorization").toStdString(), c.authorization);
    }
    session->cancel();
  }
}

TEST_F(AsrSessionTest, AnUnusableAddressFailsAtOnceAndConnectsNothing) {
  // In order: empty, no scheme, a scheme other than http or https, no host, and plain http to
  // another machine.
  const char* const unusable[] = {"", "api.example.cn", "ftp://api.example.cn", "https://",
                                  // Audio and the token never travel in the clear beyond this machine.
                                  "http://api.example.cn"};
  for (const char* baseURL : unusable) {
    SCOPED_TRACE(baseURL);
    events.clear();
    requests.clear();
    auto session = start("zh", "t0k", baseURL);
    // Reported before the session is even returned.
    EXPECT_EQ(events,
              std::vector<AsrStreamEvent>{errorEvent("The voice service is temporarily unavailable", 0)});
    EXPECT_TRUE(requests.empty());
    // Calls on a session that never connected are accepted and do nothing; in particular they do
    // not bring a second error.
    session->send(chunk(4, 1));
    session->finish();
    session->cancel();
    EXPECT_FALSE(eventsReach(2, 20));
  }
  // Plain http is accepted for the loopback address and for localhost, with or without a trailing
  // slash, while https works for any host. One request shows that the address was taken.
  for (const char* baseURL : {"http://127.0.0.1:8080/", "http://localhost:9", "https://api.example.cn"}) {
    SCOPED_TRACE(baseURL);
    requests.clear();
    auto session = start("zh", "t0k", baseURL);
    EXPECT_EQ(requests.size(), 1u);
    session->cancel();
  }
}

}  // namespace
}  // namespace tolv::app
