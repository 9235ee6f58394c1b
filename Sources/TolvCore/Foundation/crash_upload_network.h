#pragma once

#include <functional>
#include <memory>
#include <string>

#include "TolvCore/Foundation/crash_upload_client.h"

class QNetworkAccessManager;

namespace tolv::core {

class ImeSettings;

// The crash upload over Qt networking, until the service client takes it
// over. Requests go to the settings' base address, which is always https; a
// test may give its own address, and plain http is then accepted for a
// loopback host only. TLS certificates are always verified. Sends no account
// token: the service client, which knows the account, does that.
//
// Requests run on the Qt main thread, whatever thread posts them; completions
// are called there.
class NetworkCrashUploadClient : public CrashUploadClient,
                                 public std::enable_shared_from_this<NetworkCrashUploadClient> {
 public:
  using BaseAddress = std::function<std::string()>;

  static std::shared_ptr<NetworkCrashUploadClient> make(std::shared_ptr<ImeSettings> settings,
                                                        BaseAddress baseAddress = {});
  ~NetworkCrashUploadClient() override;

  // Fails at once when `offline_mode` is on, when the base address (without
  // its trailing "/") followed by `path` is not an accepted address, or when
  // the process has no Qt application to run the request.
  void post(std::string_view path, nlohmann::json body, bool authorized, Completion completion) override;

 private:
  NetworkCrashUploadClient(std::shared_ptr<ImeSettings> settings, BaseAddress baseAddress);
  void send(const std::string& address, const std::string& body, const Completion& completion);

  std::shared_ptr<ImeSettings> settings_;
  BaseAddress baseAddress_;
  QNetworkAccessManager* manager_ = nullptr;  // made and used on the main thread only
};

}  // namespace tolv::core
