#pragma once

#include <functional>
#include <memory>
#include <string>

#include "TolvCore/Backup/backup_client.h"

class QNetworkAccessManager;

namespace tolv::core {

class ImeSettings;

// The backup's calls over Qt networking for one signed-in session, until the
// service client takes them over. Requests go to the settings' base address,
// which is always https; a test may give its own address, and plain http is
// then accepted for a loopback host only, so the token never travels in the
// clear. TLS certificates are always verified. Each request carries the
// UI-language header and "Authorization: Bearer <token>".
//
// `isCurrent` tells whether the session the token belongs to is still the
// signed-in one; a reply that arrives after it changed is discarded as
// cancelled. Requests run on the Qt main thread, whatever thread asks;
// completions of sent requests are called there.
class NetworkBackupClient : public BackupClient, public std::enable_shared_from_this<NetworkBackupClient> {
 public:
  using BaseAddress = std::function<std::string()>;
  using IsCurrent = std::function<bool()>;

  static std::shared_ptr<NetworkBackupClient> make(std::shared_ptr<ImeSettings> settings, std::string token,
                                                   IsCurrent isCurrent, BaseAddress baseAddress = {});
  ~NetworkBackupClient() override;

  void get(std::string path, JsonCompletion completion) override;
  void sendRaw(std::string path, std::string method, std::optional<std::string> body, Headers headers,
               RawCompletion completion) override;
  // Checks the session once before running `operation`; it cannot keep the
  // session from changing while `operation` runs.
  std::optional<AiError> whileCurrent(const std::function<void()>& operation) override;

 private:
  struct Request;

  NetworkBackupClient(std::shared_ptr<ImeSettings> settings, std::string token, IsCurrent isCurrent,
                      BaseAddress baseAddress);
  // The checks made before sending; an error fails the call at once.
  std::optional<AiError> refusal(const std::string& path, std::string& address) const;
  void send(const std::shared_ptr<Request>& request);

  std::shared_ptr<ImeSettings> settings_;
  std::string token_;
  IsCurrent isCurrent_;
  BaseAddress baseAddress_;
  QNetworkAccessManager* manager_ = nullptr;  // made and used on the main thread only
};

}  // namespace tolv::core
