// The program tolvtype-keeper, which the input-method service on IBus starts
// beside itself (Controller/service_keeper.h): it waits until the service
// ends and, when the service did not say it means to end, becomes the service
// again.
//   tolvtype-keeper PROGRAM RESTARTS     (the service's pipe on descriptor 3)
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "TolvType/Controller/service_keeper.h"

namespace keeper = tolv::app::ServiceKeeper;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("用法: tolvtype-keeper 程序 重启次数（由输入法服务启动）\n", stderr);
    return 2;
  }
  // Nothing of the service stays open here but the pipe: its connections
  // must close when it dies.
  close_range(keeper::kServiceEndDescriptor + 1, ~0U, 0);
  const auto started = std::chrono::steady_clock::now();
  char said = 0;
  ssize_t got = 0;
  do {
    got = read(keeper::kServiceEndDescriptor, &said, 1);
  } while (got < 0 && errno == EINTR);
  // A word: the service ends on purpose. An error: nothing is known.
  if (got != 0) return got == 1 ? 0 : 1;
  const std::string_view counted(argv[2]);
  int restarts = 0;
  std::from_chars(counted.data(), counted.data() + counted.size(), restarts);
  restarts = std::chrono::steady_clock::now() - started < keeper::kQuickCrash ? restarts + 1 : 1;
  if (restarts > keeper::kMostQuickRestarts) {
    std::fprintf(stderr, "TolvType: 输入法服务启动后不久又崩溃，已重新启动 %d 次，不再重新启动\n",
                 keeper::kMostQuickRestarts);
    return 1;
  }
  setenv(keeper::kRestartsVariable, std::to_string(restarts).c_str(), 1);
  close(keeper::kServiceEndDescriptor);
  char* service[] = {argv[1], nullptr};
  execv(argv[1], service);
  std::fprintf(stderr, "TolvType: 无法重新启动输入法服务 %s: %s\n", argv[1], std::strerror(errno));
  return 1;
}
