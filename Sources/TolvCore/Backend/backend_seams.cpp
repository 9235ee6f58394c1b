// The backend client behind the narrow seams that folders before it call
// through: the JSON call of one account session (offline model packages) and
// the crash upload.
#include <utility>

#include "TolvCore/Backend/backend_client.h"
#include "TolvCore/Foundation/crash_upload_client.h"

namespace tolv::core {
namespace {

// Binds the client to one optional session identity, so callers of the interface need not pass a
// token. The shared pointer keeps the client alive as long as the adapter.
class SessionJsonClient final : public ServiceJsonClient {
 public:
  SessionJsonClient(std::shared_ptr<BackendClient> client, std::optional<AccountSessionIdentity> identity)
      : client_(std::move(client)), identity_(std::move(identity)) {}

  void postJSON(std::string_view path, nlohmann::json body, bool authorized, Completion completion) override {
    std::optional<std::string> token;
    // Asked for at each call instead of being stored at construction; without an identity the
    // token stays unset.
    if (identity_) token = identity_->token();
    client_->postJSON(path, std::move(body), authorized, std::move(token), identity_,
                      [completion = std::move(completion)](Result<ServiceJsonResponse, AiError> result) {
                        // The return keeps value() from being reached on a failed result, which
                        // holds no value.
                        if (!result) return completion(result.takeError());
                        completion(std::move(result).value());
                      });
  }

 private:
  std::shared_ptr<BackendClient> client_;
  std::optional<AccountSessionIdentity> identity_;
};

class BackendCrashUploadClient final : public CrashUploadClient {
 public:
  explicit BackendCrashUploadClient(std::shared_ptr<BackendClient> client) : client_(std::move(client)) {}

  void post(std::string_view path, nlohmann::json body, bool authorized, Completion completion) override {
    // Sends neither token nor identity, whatever authorized says.
    client_->post(path, std::move(body), authorized, std::nullopt, std::nullopt,
                  [completion = std::move(completion)](Result<nlohmann::json, AiError> result) {
                    // The error is dropped here: the caller sees an empty answer for a failure and
                    // the JSON for a success.
                    if (!result) return completion(std::nullopt);
                    completion(std::move(result).value());
                  });
  }

 private:
  std::shared_ptr<BackendClient> client_;
};

}  // namespace

std::shared_ptr<ServiceJsonClient> BackendClient::jsonClient(std::optional<AccountSessionIdentity> identity) {
  // shared_from_this() needs the client to be owned by a shared_ptr already; otherwise it throws
  // std::bad_weak_ptr.
  return std::make_shared<SessionJsonClient>(shared_from_this(), std::move(identity));
}

std::shared_ptr<CrashUploadClient> BackendClient::crashUploadClient() {
  return std::make_shared<BackendCrashUploadClient>(shared_from_this());
}

}  // namespace tolv::core
