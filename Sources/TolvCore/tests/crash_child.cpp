// A process that installs the crash log over a given folder and then fails the
// way the first argument asks, for the tests that need a process to die.
//   tolv_crash_child <logs folder> segv    install, then write to an unmapped page
//   tolv_crash_child <logs folder> throw   install, then leave an exception uncaught
//   tolv_crash_child <logs folder> issue   install, report one runtime issue and
//                                          let the reporter handle it, then as segv
#include <sys/mman.h>

#include <memory>
#include <stdexcept>
#include <string>

#include <QCoreApplication>

#include "Foundation/crash_log.h"
#include "Foundation/crash_upload_client.h"
#include "Foundation/ime_settings.h"
#include "Foundation/runtime_issues.h"

namespace {

// Keeps every report queued: this process only writes them.
class RefusingClient : public tolv::core::CrashUploadClient {
 public:
  void post(std::string_view, nlohmann::json, bool, Completion completion) override { completion(std::nullopt); }
};

[[noreturn]] void writeToUnmappedPage() {
  auto* page = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  page[0] = 1;
  std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 3) return 2;
  const std::string mode = argv[2];
  const auto log = tolv::core::CrashLog::make(std::filesystem::path(argv[1]));
  log->install("9.8.7", "ime_core 0.1.0", std::make_shared<RefusingClient>(), tolv::core::ImeSettings::shared());
  if (mode == "segv") writeToUnmappedPage();
  if (mode == "throw") throw std::runtime_error("child failed on purpose");
  if (mode == "issue") {
    const auto& issues = tolv::core::RuntimeIssues::shared();
    issues->failure("child issue", 7);
    issues->drain();
    writeToUnmappedPage();
  }
  return 2;
}
