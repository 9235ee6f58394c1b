#include "Platform/Processes/message_port.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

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

}  // namespace
}  // namespace tolv::platform
