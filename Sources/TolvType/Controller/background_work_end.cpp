/*
 * Shuts background work down in a fixed order: network calls first, then keyring reads, and last a
 * wait for the global pool's workers to finish.
 */
#include "TolvType/Controller/background_work_end.h"

#include <QThreadPool>

#include "Platform/Desktop/secret_service.h"
#include "TolvCore/Backend/backend_client.h"
#include "TolvCore/Backend/client_config_syncer.h"

namespace tolv::app {

BackgroundWorkEnd::~BackgroundWorkEnd() {
  endNetworkCalls();
  platform::SecretService::endShared();
  QThreadPool::globalInstance()->waitForDone();
}

void BackgroundWorkEnd::endNetworkCalls() {
  core::BackendClient::closeShared();
  core::ClientConfigSyncer::endShared();
}

}  // namespace tolv::app
