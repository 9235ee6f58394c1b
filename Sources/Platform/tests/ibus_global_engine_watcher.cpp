// Prints the daemon's global engine each time the input-source observer
// reports a change, for the observer's end-to-end test: "ready" once it
// watches, then one name per line; it ends after `COUNT` reports.
//   ibus_global_engine_watcher COUNT
#include <cstdio>
#include <cstdlib>

// GLib's headers before Qt's, whose keywords they would meet.
#include <ibus.h>

#include <QCoreApplication>
#include <QTimer>

#include "Platform/InputMethod/ibus_global_engine_observer.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 1;
  int reports = 0;
  ibus_init();
  IBusBus* query = ibus_bus_new();
  tolv::platform::IBusGlobalEngineObserver observer([&] {
    IBusEngineDesc* engine = ibus_bus_get_global_engine(query);
    std::printf("%s\n", engine != nullptr ? ibus_engine_desc_get_name(engine) : "(none)");
    std::fflush(stdout);
    if (engine != nullptr) g_object_unref(engine);
    if (++reports == count) application.quit();
  });
  // A call on the daemon after the observer's request: it has taken that
  // request once this one is answered.
  QTimer::singleShot(0, &application, [query] {
    IBusEngineDesc* engine = ibus_bus_get_global_engine(query);
    if (engine != nullptr) g_object_unref(engine);
    std::printf("ready\n");
    std::fflush(stdout);
  });
  const int status = application.exec();
  g_object_unref(query);
  return status;
}
