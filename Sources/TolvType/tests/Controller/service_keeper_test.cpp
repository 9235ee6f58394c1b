#include "TolvType/Controller/service_keeper.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace tolv::app {
namespace {

namespace fs = std::filesystem;

// The arguments a process was started with; none for one that has ended.
std::vector<std::string> argumentsOf(const fs::path& process) {
  std::ifstream file(process / "cmdline", std::ios::binary);
  std::string bytes;
  try {
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    // The process ended between listing and reading (ESRCH).
    return {};
  }
  std::vector<std::string> arguments;
  for (std::size_t start = 0; start < bytes.size();) {
    const auto end = bytes.find('\0', start);
    arguments.push_back(bytes.substr(start, end - start));
    start = end == std::string::npos ? bytes.size() : end + 1;
  }
  return arguments;
}

// A folder holding a service (the peer) and its keeper side by side, as the
// bundle holds the service and its keeper.
class ServiceKeeperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tolv-keeper-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    fs::create_symlink(TOLV_TEST_KEEPER_PEER, service());
    fs::create_symlink(TOLV_TEST_KEEPER, folder_ / ServiceKeeper::kProgramName);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path service() const { return folder_ / "service"; }

  // Runs the service, which ends on purpose ("release") or as a crash does
  // ("crash"), as started again `restarts` times in a row.
  void run(const std::string& end, int restarts) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) variables.emplace_back(*variable);
    variables.push_back(std::string(ServiceKeeper::kRestartsVariable) + "=" + std::to_string(restarts));
    std::vector<char*> environment;
    for (auto& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::string program = service().string();
    std::string how = end;
    char* arguments[] = {program.data(), how.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments, environment.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
  }

  // Once the keeper and anything it started have ended (ten seconds at
  // most): what the service started again wrote, if it ran.
  std::optional<std::string> outcome() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (runs() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(runs()) << "the keeper still runs";
    std::ifstream restarted(folder_ / "restarted");
    if (!restarted) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(restarted)), std::istreambuf_iterator<char>());
  }

 private:
  // Whether a keeper of this folder's service, or the service it started
  // again, runs.
  bool runs() const {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const auto arguments = argumentsOf(entry.path());
      if ((arguments.size() == 3 && arguments[1] == service()) || (arguments.size() == 1 && arguments[0] == service()))
        return true;
    }
    return false;
  }

  fs::path folder_;
};

TEST_F(ServiceKeeperTest, StartsAServiceThatEndedWithoutSayingSoAgain) {
  struct Case {
    const char* name;
    const char* end;
    int restarts;
    // The restart count of the service started again and its open
    // descriptors: the standard streams alone.
    std::optional<std::string> restarted;
  };
  const Case cases[] = {
      {"a service that ends on purpose", "release", 0, std::nullopt},
      {"a crash", "crash", 0, "1 0 1 2"},
      {"a crash of a service started again twice in a row", "crash", 2, "3 0 1 2"},
      {"a crash after three quick restarts in a row", "crash", ServiceKeeper::kMostQuickRestarts, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(fs::path(service()).parent_path() / "restarted");
    run(c.end, c.restarts);
    EXPECT_EQ(outcome(), c.restarted);
  }
}

}  // namespace
}  // namespace tolv::app
