#include "TolvCore/Backend/backend_http_session.h"

#include <gtest/gtest.h>

#include "TolvCore/tests/Backend/backend_test_support.h"

namespace tolv::core {
namespace {

using testing::Handover;
using testing::LoopbackServer;
using Failure = BackendHttpSession::Outcome::Failure;

TEST(BackendHttpSession, EndsAtOnceEvenWhenDestroyedRightAfterItIsMade) {
  // A quit that came before the session's loop ran would leave it running
  // for ever, and the destructor waiting for it.
  for (int i = 0; i < 50; ++i) BackendHttpSession session;
}

TEST(BackendHttpSession, TransfersInFlightEndAsCancelledWithTheSession) {
  LoopbackServer server;
  server.reply = [](const LoopbackServer::Request&) { return LoopbackServer::Reply{200, "{}", {}, 10'000}; };
  Handover<Failure> received;
  auto session = std::make_unique<BackendHttpSession>();
  BackendHttpSession::Request request;
  request.url = server.baseAddress() + "/api/v1/slow";
  session->start(request, [deliver = received.receiver()](BackendHttpSession::Outcome outcome) {
    deliver(outcome.failure);
  });
  ASSERT_TRUE(testing::waitFor([&] { return !server.requests.empty(); }));
  session.reset();
  ASSERT_TRUE(received.arrived());
  EXPECT_EQ(received.take(), Failure::cancelled);
  EXPECT_EQ(received.deliveries(), 1);
}

}  // namespace
}  // namespace tolv::core
