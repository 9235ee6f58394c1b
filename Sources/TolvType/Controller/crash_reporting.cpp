/*
 * Installs the crash log at once and queues one upload for later, both sharing a client that makes
 * its backend connection only at its first post.
 */
#include "TolvType/Controller/crash_reporting.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "Platform/Bundle/bundle.h"
#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Backend/backend_client.h"
#include "TolvCore/Catalogs/update_checker.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/Foundation/crash_log.h"
#include "TolvCore/Foundation/crash_upload_client.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::app {
namespace {

constexpr std::chrono::seconds kUploadDelay{8};

// The service client, made when the first report goes out: making it reads
// the account, which must not hold up the start.
class LazyUploadClient final : public core::CrashUploadClient {
 public:
  // Posts from several threads share one client: the first makes it while the others wait for
  // client_ to be set. Should making it throw, the flag stays unset and the next post tries again.
  void post(std::string_view path, nlohmann::json body, bool authorized, Completion completion) override {
    std::call_once(made_, [this] { client_ = core::BackendClient::shared()->crashUploadClient(); });
    client_->post(path, std::move(body), authorized, std::move(completion));
  }

 private:
  std::once_flag made_;
  std::shared_ptr<core::CrashUploadClient> client_;
};

}  // namespace

void startCrashReporting(platform::Scheduler& mainQueue) {
  const auto settings = core::ImeSettings::shared();
  const auto client = std::make_shared<LazyUploadClient>();
  core::CrashLog::shared()->install(core::UpdateChecker::localVersionName(*platform::Bundle::main()),
                                    core::EngineHandle::engineVersion(), client, settings);
  // The task holds its own shared pointers, because this function has long returned when it runs;
  // the client stays unmade until then unless something posts earlier.
  mainQueue.postAfter(kUploadDelay, [client, settings] {
    core::CrashLog::shared()->flushToServer(*client, *settings, [](std::size_t) {});
  });
}

}  // namespace tolv::app
