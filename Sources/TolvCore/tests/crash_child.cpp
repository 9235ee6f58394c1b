// A process that installs the crash log over a given folder and then fails the
// way the second argument asks, for the tests that need a process to die.
//   tolv_crash_child <logs folder> segv    install, then write to an unmapped page
//   tolv_crash_child <logs folder> throw   install, then leave an exception uncaught
//   tolv_crash_child <logs folder> issue   install, report one runtime issue and
//                                          let the reporter handle it, then as segv
//   tolv_crash_child <logs folder> flush   install, then exit with 0 once the
//                                          watchdog has asked for an upload (1
//                                          when none came within 10 s)
// A third argument replaces the engine's version text given to install.
#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include <QCoreApplication>

#include "TolvCore/Foundation/crash_log.h"
#include "TolvCore/Foundation/crash_upload_client.h"
#include "TolvCore/Foundation/runtime_issues.h"
#include "TolvCore/Settings/ime_settings.h"

namespace {

// Keeps every report queued: this process only writes them.
class RefusingClient : public tolv::core::CrashUploadClient {
 public:
  void post(std::string_view, nlohmann::json, bool, Completion completion) override {
    ++posts;
    completion(std::nullopt);
  }
  std::atomic<int> posts = 0;
};

[[noreturn]] void writeToUnmappedPage() {
  auto* page =
      static_cast<volatile char*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  page[0] = 1;
  std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 3 && argc != 4) return 2;
  const std::string mode = argv[2];
  const std::string engineVersion = argc == 4 ? argv[3] : "ime_core 0.1.0";
  const auto log = tolv::core::CrashLog::make(std::filesystem::path(argv[1]));
  const auto client = std::make_shared<RefusingClient>();
  log->install("9.8.7", engineVersion, client, tolv::core::ImeSettings::shared());
  if (mode == "segv") writeToUnmappedPage();
  if (mode == "throw") throw std::runtime_error("child failed on purpose");
  if (mode == "issue") {
    const auto& issues = tolv::core::RuntimeIssues::shared();
    issues->failure("child issue", 7);
    issues->drain();
    writeToUnmappedPage();
  }
  if (mode == "flush") {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (client->posts == 0 && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return client->posts > 0 ? 0 : 1;
  }
  return 2;
}
