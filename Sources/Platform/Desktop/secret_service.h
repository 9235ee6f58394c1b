#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tolv::platform {

class SecretServiceWorker;

// Secrets in the desktop's Secret Service (gnome-keyring, KWallet, ...), found
// by a service and an account name. There is no plain-text fallback: without
// a Secret Service on the session bus every call fails. Each call blocks its
// caller until the service has answered; calls may come from any thread but
// the Qt application object must exist.
class SecretService {
 public:
  enum class Outcome {
    kSuccess,
    kNotFound,
    kDenied,       // the user or the service refused access
    kUnavailable,  // no Secret Service to talk to
    kFailed,
  };
  struct Reply {
    Outcome outcome = Outcome::kFailed;
    std::string data;     // the secret, after a successful read
    std::string message;  // the service's reason for a failure; never the secret
  };

  // The process's one connection, made on first use.
  static SecretService& shared();
  // abandonPendingCalls of the process's connection, without making one: for
  // the end of a process, while its application object still lives. A
  // connection made later starts abandoned.
  static void endShared();

  SecretService();
  ~SecretService();
  SecretService(const SecretService&) = delete;
  SecretService& operator=(const SecretService&) = delete;

  Reply read(std::string_view service, std::string_view account);
  // Stores `data`, replacing the secret stored under the same names.
  Reply write(std::string_view service, std::string_view account, std::string_view data);
  // kNotFound, or with some services kSuccess, when nothing was stored.
  Reply remove(std::string_view service, std::string_view account);

  // Answers every call still waiting, and every later one, with kUnavailable,
  // and stops the worker thread. For a quitting process: a keyring that waits
  // on an unlock prompt nobody can see would otherwise hold the caller's
  // thread, and the quit with it.
  void abandonPendingCalls();

 private:
  std::unique_ptr<SecretServiceWorker> worker_;
};

}  // namespace tolv::platform
