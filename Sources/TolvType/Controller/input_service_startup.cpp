#include "TolvType/Controller/input_service_startup.h"

#include <memory>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>

namespace tolv::app::InputServiceStartup {

void whenIdle(std::vector<std::function<void()>> blocks) {
  if (blocks.empty()) return;
  auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
  struct Box {
    std::vector<std::function<void()>> blocks;
    std::size_t next = 0;
    QMetaObject::Connection observer;
  };
  auto box = std::make_shared<Box>();
  box->blocks = std::move(blocks);
  box->observer =
      QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [box, dispatcher] {
        if (box->next == box->blocks.size()) return;
        const auto block = box->blocks[box->next++];
        // The list moves on before the block runs: a block that spins a nested
        // event loop passes here again.
        if (box->next == box->blocks.size()) QObject::disconnect(box->observer);
        block();
        dispatcher->wakeUp();
      });
}

}  // namespace tolv::app::InputServiceStartup
