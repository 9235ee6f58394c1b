#include "Platform/Processes/message_port.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Files/folders.h"

namespace tolv::platform {
namespace {

namespace fs = std::filesystem;

fs::path portsFolder() { return *Folders::temporary() / "ports"; }

// What a process killed while its port was open leaves: the socket's file,
// which nobody listens on any more.
void leaveEndedSocket(const fs::path& file) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, file.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  ::close(fd);
}

TEST(LocalMessagePort, RemovingEndedPortsKeepsTheLiveOnesAndAllElse) {
  const auto live = LocalMessagePort::create("test.ports.live");
  ASSERT_NE(live, nullptr);
  const fs::path ports = portsFolder();
  const auto ended = ports / "0123456789abcdef0123456789abcdef";
  leaveEndedSocket(ended);
  // Not the name of a port's socket, and not a socket: neither is ours to remove.
  const auto foreignSocket = ports / "other.socket";
  leaveEndedSocket(foreignSocket);
  const auto plainFile = ports / "fedcba9876543210fedcba9876543210";
  std::ofstream(plainFile) << "kept";
  std::size_t before = 0;
  for (const auto& entry : fs::directory_iterator(ports)) before += entry.is_socket() ? 1 : 0;
  ASSERT_EQ(before, 3u);

  LocalMessagePort::removeEnded();

  EXPECT_FALSE(fs::exists(fs::symlink_status(ended)));
  EXPECT_TRUE(fs::exists(foreignSocket));
  EXPECT_TRUE(fs::exists(plainFile));
  EXPECT_TRUE(RemoteMessagePort::exists("test.ports.live"));
}

// Processes that make one port at the same moment (a service started again
// by its keeper and one the daemon starts for a field): one holds it.
TEST(LocalMessagePort, OfProcessesMakingOneNameAtOnceOneHoldsIt) {
  constexpr int kProcesses = 6;
  int start[2];
  int results[2];
  ASSERT_EQ(pipe(start), 0);
  ASSERT_EQ(pipe(results), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kProcesses; ++i) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(start[1]);
      char go = 0;
      // Every child goes on at once, as the test closes its end.
      while (read(start[0], &go, 1) > 0) {
      }
      const auto port = LocalMessagePort::create("test.ports.contended");
      const char held = port ? '1' : '0';
      if (write(results[1], &held, 1) != 1) _exit(1);
      // Holds the port until the test ends it.
      pause();
      _exit(0);
    }
    children.push_back(pid);
  }
  close(start[0]);
  close(start[1]);
  close(results[1]);
  int holders = 0;
  for (int i = 0; i < kProcesses; ++i) {
    char held = 0;
    ASSERT_EQ(read(results[0], &held, 1), 1);
    holders += held == '1' ? 1 : 0;
  }
  close(results[0]);
  for (const pid_t pid : children) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  EXPECT_EQ(holders, 1);
}

}  // namespace
}  // namespace tolv::platform
