#pragma once

namespace tolv::app {

// Ends the process's background work while the application object (if any)
// still lives and before the process's shared objects are destroyed: network
// calls end as cancelled, an account read waiting on the keyring gives up,
// and the worker pool empties. Work left running past it would reach the
// engine registry or the network after they are gone, as a language loaded
// by a one-shot mode refreshes its hotwords in the background.
class BackgroundWorkEnd {
 public:
  BackgroundWorkEnd() = default;
  BackgroundWorkEnd(const BackgroundWorkEnd&) = delete;
  BackgroundWorkEnd& operator=(const BackgroundWorkEnd&) = delete;
  ~BackgroundWorkEnd();

  // Ends the network calls as cancelled and waits for the threads that made
  // them, which hold OpenSSL's state of their thread: also at a display
  // loss, which ends the process at once.
  static void endNetworkCalls();
};

}  // namespace tolv::app
