// Prints the daemon's global engine as the input-source observer reports it,
// for the observer's end-to-end test: "ready" once it knows the engine
// selected at its start, then one name per line for each change; it ends
// after `COUNT` changes.
//   ibus_global_engine_watcher COUNT
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>

#include "Platform/InputMethod/ibus/ibus_global_engine_observer.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 1;
  int reports = 0;
  tolv::platform::IBusGlobalEngineObserver* watched = nullptr;
  tolv::platform::IBusGlobalEngineObserver observer([&] {
    if (reports++ == 0) {
      std::printf("ready\n");
    } else {
      std::printf("%s\n", watched->engine().value_or("(none)").c_str());
    }
    std::fflush(stdout);
    if (reports == count + 1) application.quit();
  });
  watched = &observer;
  return application.exec();
}
