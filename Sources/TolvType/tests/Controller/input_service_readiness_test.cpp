/*
 * Checks how a service's readiness is published, asked for and encoded. publish() opens the ports
 * of this process, status() turns what it finds under a bundle identifier and pid into a Status,
 * and the encode and decode functions carry the nonce and the reply as JSON. Requests run on a
 * second thread through whileServing(), because the main thread has to keep its event loop turning
 * to answer them. Ports for pretend pids play older, silent and forging services.
 */
#include "TolvType/Controller/input_service_readiness.h"

#include <unistd.h>

#include <future>
#include <string>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTest>

#include "Platform/Processes/message_port.h"

namespace tolv::app::InputServiceReadiness {
namespace {

using Case = Status::Case;
using platform::LocalMessagePort;
namespace RemoteMessagePort = platform::RemoteMessagePort;

// Each test asks under its own bundle identifier, so that tests running at
// once never see each other's ports.
std::string freshBundleID() {
  return "test.readiness." + QUuid::createUuid().toString(QUuid::Id128).toStdString();
}

std::int32_t ownPid() { return static_cast<std::int32_t>(getpid()); }

// Runs `work` on another thread while this one answers requests, as the
// service's main thread does.
template <class Work>
auto whileServing(Work work) {
  // Called directly on this thread, a request would block the very loop that has to answer it. The
  // wait of 10000 ms handles events meanwhile; if it runs out, the expectation fails, but get()
  // still waits for the work to end.
  auto future = std::async(std::launch::async, std::move(work));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
  return future.get();
}

Status statusOf(const std::string& bundleID, std::int32_t pid,
                std::optional<std::string> expectedBuild = {}) {
  return whileServing([=] { return status(bundleID, pid, expectedBuild, 1.0); });
}

// Sends a request with a message id and data of the test's choice, which status() does not allow.
// The result is empty both for no answer and for an answer that decodeReply() turns down.
std::optional<Reply> rawRequest(const std::string& bundleID, std::int32_t messageId, const QByteArray& data) {
  const auto answer = whileServing([=] {
    return RemoteMessagePort::request(readinessPortName(bundleID, ownPid()), messageId, data, 1.0);
  });
  return answer ? decodeReply(*answer) : std::nullopt;
}

// The service's ports exist once per process, so one test walks through
// everything a published service answers.
TEST(InputServiceReadiness, APublishedServiceAnswersWithItsBuildAndReadiness) {
  const auto bundleID = freshBundleID();
  int newClients = 0;
  bool ready = false;
  // The hooks refer to the local variables, so flipping `ready` below changes the next answer
  // without a new publication.
  ASSERT_TRUE(publish(
      bundleID, "120", [&] { ++newClients; }, [&] { return ready; }));
  // A second publication reports success but changes nothing: later replies still carry build 120,
  // and its own new-client hook would fail the test.
  EXPECT_TRUE(publish(
      bundleID, "999", [] { FAIL() << "a second publication replaced the hooks"; }, [] { return true; }));

  EXPECT_EQ(statusOf(bundleID, ownPid()), (Status{Case::notReady, {}}));
  ready = true;
  EXPECT_EQ(statusOf(bundleID, ownPid()), (Status{Case::ready, {}}));
  EXPECT_EQ(newClients, 1) << "one requester asking twice is one new client";

  const QUuid nonce = QUuid::createUuid();
  // Another process's id: never this one's.
  const std::int32_t otherRequester = ownPid() + 1;
  // The message id tells the service who is asking, so this one process can pose as two
  // requesters.
  const auto other = rawRequest(bundleID, otherRequester, encodeNonce(nonce));
  ASSERT_TRUE(other);
  EXPECT_EQ(*other, (Reply{nonce, ownPid(), "120", true}));
  EXPECT_EQ(newClients, 2);
  // The service compares a requester with the latest one, not with all earlier ones: own, own,
  // other, own gives the counts 1, 1, 2, 3.
  EXPECT_EQ(statusOf(bundleID, ownPid(), "120"), (Status{Case::ready, {}}));
  EXPECT_EQ(newClients, 3) << "the first requester again, after another one";

  // The build is compared even though the service is ready, and the status carries the running
  // build, not the expected one.
  EXPECT_EQ(statusOf(bundleID, ownPid(), "121"), (Status{Case::buildMismatch, "120"}));
  // Requests the service cannot read get no reply.
  EXPECT_FALSE(rawRequest(bundleID, 0, encodeNonce(nonce)));
  EXPECT_FALSE(rawRequest(bundleID, -5, encodeNonce(nonce)));
  EXPECT_FALSE(rawRequest(bundleID, otherRequester, "not a nonce"));
  EXPECT_FALSE(rawRequest(bundleID, otherRequester, {}));
  // The last counted requester was this process, so had one of the unreadable messages from
  // otherRequester been counted, this would be 4.
  EXPECT_EQ(newClients, 3);
}

TEST(InputServiceReadiness, TellsOtherProcessesApartByTheirPorts) {
  const auto bundleID = freshBundleID();
  // Ports are found by name alone, so they can be opened here for a pid that is not this process's
  // own.
  const std::int32_t pid = 7'000'001;
  EXPECT_EQ(statusOf(bundleID, pid), (Status{Case::notRunning, {}}));

  // A readiness port without the handshake marker is an older service; it is
  // not asked, so its callout must never run.
  auto legacy =
      LocalMessagePort::create(readinessPortName(bundleID, pid), [](std::int32_t, const QByteArray&) {
        ADD_FAILURE() << "an older service was asked";
        return std::optional<QByteArray>();
      });
  ASSERT_TRUE(legacy);
  EXPECT_EQ(statusOf(bundleID, pid), (Status{Case::legacyService, {}}));
  // Takes the readiness port away, so that the next step has a marker and nothing else.
  legacy.reset();

  // Stays alive to the end of the test. Without it the forged ports below would be reported as
  // legacyService and not be asked.
  auto marker = LocalMessagePort::create(protocolMarkerName(bundleID, pid));
  ASSERT_TRUE(marker);
  EXPECT_EQ(statusOf(bundleID, pid), (Status{Case::unresponsive, {}})) << "marker without a readiness port";

  // Replies that echo another nonce or come from another process are never
  // readiness.
  struct Forgery {
    const char* name;
    std::function<Reply(const QUuid&)> reply;
  };
  // Both replies say ready, and each has one wrong field: the first a fresh nonce, the second pid
  // 7000002 instead of 7000001.
  const Forgery forgeries[] = {
      {"another nonce",
       [&](const QUuid&) {
         return Reply{QUuid::createUuid(), pid, "1", true};
       }},
      {"another pid",
       [&](const QUuid& nonce) {
         return Reply{nonce, pid + 1, "1", true};
       }},
  };
  for (const auto& forgery : forgeries) {
    SCOPED_TRACE(forgery.name);
    // Destroyed at the end of each round, which frees the name for the next forgery.
    auto port =
        LocalMessagePort::create(readinessPortName(bundleID, pid), [&](std::int32_t, const QByteArray& data) {
          return std::optional<QByteArray>(encode(forgery.reply(*decodeNonce(data))));
        });
    ASSERT_TRUE(port);
    EXPECT_EQ(statusOf(bundleID, pid), (Status{Case::unresponsive, {}}));
  }
}

TEST(InputServiceReadiness, AHelperMarkerIsAPortThatNeverAnswers) {
  const auto bundleID = freshBundleID();
  // publishHelper() takes no pid; the port is named after the calling process, as the next check
  // shows.
  ASSERT_TRUE(publishHelper(bundleID));
  EXPECT_TRUE(RemoteMessagePort::exists(helperMarkerName(bundleID, ownPid())));
  EXPECT_FALSE(whileServing([&] {
    return RemoteMessagePort::request(helperMarkerName(bundleID, ownPid()), ownPid(), "\"x\"", 0.3);
  }));
  // A live port keeps its name from a second one.
  EXPECT_FALSE(LocalMessagePort::create(helperMarkerName(bundleID, ownPid())));
}

TEST(InputServiceReadiness, RepliesDecodeOnlyWithAllFourKeysOfTheirTypes) {
  const QUuid nonce = QUuid::fromString(QStringLiteral("6F1C7A52-2B7E-4C0E-9D55-0B3F2E8A1C44"));
  const Reply reply{nonce, 4242, "120", true};
  EXPECT_EQ(decodeReply(encode(reply)), reply);
  // QUuid itself prints lower case and, by default, braces. The encoded nonce is upper case
  // without braces, inside the quotes of a JSON string.
  EXPECT_EQ(encodeNonce(nonce), QByteArray("\"6F1C7A52-2B7E-4C0E-9D55-0B3F2E8A1C44\""));
  EXPECT_EQ(decodeNonce(encodeNonce(nonce)), nonce);

  const char* nonceText = R"("nonce":"6F1C7A52-2B7E-4C0E-9D55-0B3F2E8A1C44")";
  struct Row {
    std::string json;
    bool accepted;
  };
  // Unknown keys are ignored, but a missing key or a wrong type refuses the whole reply: 0 is not
  // a boolean, and 1.5 is not a whole number. 4294967296 is 2 to the 32nd, beyond a 32-bit pid;
  // cut to 32 bits it would pass as 0.
  const Row rows[] = {
      {std::string("{") + nonceText + R"(,"pid":1,"build":"","ready":false,"extra":[1]})", true},
      {std::string("{") + nonceText + R"(,"pid":1,"build":"","ready":0})", false},
      {std::string("{") + nonceText + R"(,"pid":"1","build":"","ready":true})", false},
      {std::string("{") + nonceText + R"(,"pid":1.5,"build":"","ready":true})", false},
      {std::string("{") + nonceText + R"(,"pid":4294967296,"build":"","ready":true})", false},
      {std::string("{") + nonceText + R"(,"build":"","ready":true})", false},
      {R"({"nonce":"nonsense","pid":1,"build":"","ready":true})", false},
      {"[]", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.json);
    EXPECT_EQ(decodeReply(QByteArray::fromStdString(row.json)).has_value(), row.accepted);
  }
  // The bare text lacks the JSON quotes; the next one has them, but its last group has 11 digits
  // instead of 12.
  EXPECT_FALSE(decodeNonce("6F1C7A52-2B7E-4C0E-9D55-0B3F2E8A1C44"));
  EXPECT_FALSE(decodeNonce("\"6F1C7A52-2B7E-4C0E-9D55-0B3F2E8A1C4\""));
}

}  // namespace
}  // namespace tolv::app::InputServiceReadiness
