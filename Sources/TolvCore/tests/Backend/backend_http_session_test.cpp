#include "TolvCore/Backend/backend_http_session.h"

#include <gtest/gtest.h>

#include "TolvCore/tests/Backend/backend_test_support.h"

namespace tolv::core {
namespace {

using testing::LoopbackServer;
using testing::Received;
using Failure = BackendHttpSession::Outcome::Failure;

TEST(BackendHttpSession, EndsAtOnceEvenWhenDestroyedRightAfterItIsMade) {
  // A quit that came before the session's loop ran would leave it running
  // for ever, and the destructor waiting for it.
  for (int i = 0; i < 50; ++i) BackendHttpSession session;
}

TEST(BackendHttpSession, TransfersInFlightEndAsCancelledWithTheSession) {
  LoopbackServer server;
  server.reply = [](const LoopbackServer::Request&) { return LoopbackServer::Reply{200, "{}", {}, 10'000}; };
  Received<Failure> received;
  auto session = std::make_unique<BackendHttpSession>();
  BackendHttpSession::Request request;
  request.url = server.baseAddress() + "/api/v1/slow";
  session->start(request,
                 [sink = received.sink()](BackendHttpSession::Outcome outcome) { sink(outcome.failure); });
  ASSERT_TRUE(testing::waitFor([&] { return !server.requests.empty(); }));
  session.reset();
  ASSERT_TRUE(received.ready());
  EXPECT_EQ(received.wait(), Failure::cancelled);
  EXPECT_EQ(received.count(), 1u);
}

}  // namespace
}  // namespace tolv::core
