/* The handler may run on any thread at any moment of a dying process, so it
 * uses only async-signal-safe calls on state prepared before the handlers were
 * installed: no allocation, no formatting, no locks. */
#define _POSIX_C_SOURCE 200809L

#include "TolvCore/Foundation/crash_signal_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

enum { kPrefixCapacity = 8192, kFilenameCapacity = 96 };

static int queue_fd = -1;
static char prefix[kPrefixCapacity];
static size_t prefix_length = 0;
static char filename[kFilenameCapacity];
static atomic_int handling = 0;

/* Closes the "summary" value and adds an empty "detail". */
static const char kTail[] = "\",\"detail\":\"\"}";

static const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE, SIGTRAP};

static void write_all(int fd, const char* buffer, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, buffer, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    buffer += written;
    length -= (size_t)written;
  }
}

static const char* signal_name(int s) {
  switch (s) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGFPE: return "SIGFPE";
    case SIGTRAP: return "SIGTRAP";
    default: return "";
  }
}

static void handle_signal(int s) {
  if (atomic_exchange(&handling, 1) == 0) {
    const int saved_errno = errno;
    const int fd = openat(queue_fd, filename, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      const char* name = signal_name(s);
      write_all(fd, prefix, prefix_length);
      write_all(fd, name, strlen(name));
      write_all(fd, kTail, sizeof kTail - 1);
      close(fd);
    }
    errno = saved_errno;
  }
  struct sigaction fallback;
  memset(&fallback, 0, sizeof fallback);
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(s, &fallback, NULL);
  /* Still blocked inside this handler: delivered, with the default action,
   * as soon as the handler returns. */
  raise(s);
}

int tolv_crash_signal_install(const char* queue_folder, const char* json_prefix) {
  if (queue_fd >= 0) return 0;
  const size_t length = strlen(json_prefix);
  if (length >= kPrefixCapacity) return -1;
  const int fd = open(queue_folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  memcpy(prefix, json_prefix, length);
  prefix_length = length;
  snprintf(filename, sizeof filename, "sig-%lld-%d.json", (long long)time(NULL), (int)getpid());
  queue_fd = fd;
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handle_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(kSignals[i], &action, NULL);
  }
  return 0;
}
