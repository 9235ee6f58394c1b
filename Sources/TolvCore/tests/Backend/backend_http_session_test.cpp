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

TEST(BackendHttpSession, ClosingEndsTheTransfersInFlightAndEveryLaterOneAsCancelled) {
  // A service that ends waits for its background calls: a closed session must
  // not leave one waiting for a server that does not answer.
  LoopbackServer server;
  server.reply = [](const LoopbackServer::Request&) { return LoopbackServer::Reply{200, "{}", {}, 10'000}; };
  BackendHttpSession session;
  BackendHttpSession::Request request;
  request.url = server.baseAddress() + "/api/v1/slow";
  Handover<Failure> inFlight;
  session.start(request, [deliver = inFlight.receiver()](BackendHttpSession::Outcome outcome) {
    deliver(outcome.failure);
  });
  ASSERT_TRUE(testing::waitFor([&] { return !server.requests.empty(); }));
  session.close();
  ASSERT_TRUE(testing::waitFor([&] { return inFlight.arrived(); }));
  EXPECT_EQ(inFlight.take(), Failure::cancelled);

  Handover<Failure> later;
  session.start(request, [deliver = later.receiver()](BackendHttpSession::Outcome outcome) {
    deliver(outcome.failure);
  });
  ASSERT_TRUE(testing::waitFor([&] { return later.arrived(); }));
  EXPECT_EQ(later.take(), Failure::cancelled);
  EXPECT_EQ(server.requests.size(), 1u);
}

}  // namespace
}  // namespace tolv::core
