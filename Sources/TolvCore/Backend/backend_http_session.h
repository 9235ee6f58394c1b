#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tolv::core {

// One HTTP session of the service client: a thread of its own whose event
// loop runs the transfers and then every completion, one at a time. Persists
// nothing (no disk cache, no stored cookies or credentials). TLS certificates
// are always verified; nothing here can turn that off.
//
// A transfer ends when no byte moved for the shorter of the session's and the
// request's time-out, when the whole exchange took longer than the session's
// resource time-out, or when the body grows past the session's cap (bodies
// the transport decompressed count by their decompressed size).
class BackendHttpSession {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  struct Configuration {
    std::chrono::milliseconds requestTimeout{20'000};
    std::chrono::milliseconds resourceTimeout{90'000};
    std::size_t maxBodyBytes = std::size_t{32} << 20;
  };

  struct Request {
    std::string url;  // absolute http or https
    std::string method = "GET";
    std::optional<std::string> body;
    Headers headers;  // set in order; a later field replaces one of the same name
    std::chrono::milliseconds timeout{60'000};
    // Redirects that would carry the request's credential elsewhere are not
    // followed; otherwise only redirects that keep https are.
    bool sameOriginRedirectsOnly = false;
  };

  struct Outcome {
    enum class Failure {
      none,
      cancelled,  // the session ended before the transfer did
      timedOut,
      bodyTooLarge,
      unreachable,  // no connection could be made: no network, no such host, nothing listening
      transport,    // TLS, redirect or protocol failure, or a connection that broke
    };
    Failure failure = Failure::none;
    std::optional<int> status;  // the HTTP status, when a response head arrived
    std::string body;
    Headers headers;  // as received, in order
  };
  using Completion = std::function<void(Outcome)>;

  // 20 s between bytes, 90 s in all, 32 MiB: JSON calls and small bodies.
  static Configuration requestConfiguration();
  // 60 s between bytes, 180 s in all, 64 MiB: downloads held in memory
  // (word packs, hotwords); model packages stream to disk elsewhere.
  static Configuration downloadConfiguration();

  explicit BackendHttpSession(Configuration configuration = requestConfiguration());
  // Ends the transfers in flight; their completions run with `cancelled`.
  // When the last owner lets go from one of the session's own completions,
  // the thread finishes on its own after the destructor returns.
  ~BackendHttpSession();
  // Ends the session before its owners let go: the transfers in flight, and
  // every one started later, complete as cancelled. Safe from any thread.
  void close();
  // Closes the session and waits until its thread has ended, with what it
  // held of the process (OpenSSL's state of the thread among it); from one
  // of the session's own completions it closes only.
  void end();
  BackendHttpSession(const BackendHttpSession&) = delete;
  BackendHttpSession& operator=(const BackendHttpSession&) = delete;

  const Configuration& configuration() const { return configuration_; }

  // Starts the transfer from any thread and returns at once; `completion`
  // runs exactly once, on the session's thread.
  void start(Request request, Completion completion);

 private:
  struct State;

  static void run(const std::shared_ptr<State>& state);

  Configuration configuration_;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace tolv::core
