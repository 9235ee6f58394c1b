#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Notifications/notification_center.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Account/account_session_identity.h"
#include "TolvCore/Account/account_session_state.h"
#include "TolvCore/Backup/backup_syncer.h"
#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/Backend/backend_test_support.h"
#include "TolvCore/tests/loopback_server.h"
#include "TolvCore/tests/recording_log.h"
#include "TolvType/Settings/Backup/backup_calls.h"

namespace tolv::app::testing {

// The cloud backup of one installation against a backup service on the
// loopback address: settings, phrases and an account session of its own, a
// real syncer whose user models are the text "MODEL <code>", and a manual
// main queue. The service keeps what is uploaded per language and answers
// lists, histories, downloads and deletions from it; `failing` languages
// answer 500. Tests spin the Qt loop (through `settle`) for the replies.
class CloudBackupTest : public ::testing::Test {
 public:
  using Request = core::testing::LoopbackServer::Request;
  using Reply = core::testing::LoopbackServer::Reply;

  void SetUp() override;
  void TearDown() override;

  core::AccountSessionIdentity signIn(std::int64_t account = 7);
  core::AccountSessionState sessionState() const { return session.store->state(); }
  // Runs the main queue and spins the Qt loop until `done`.
  bool settle(const std::function<bool()>& done);
  // Runs the main queue while replies still arrive, for about `ms`.
  void settleFor(int ms = 100);
  // The request lines the service received, without the protocol.
  std::vector<std::string> requestLines() const;
  std::vector<std::string> logged() { return log->take(); }

  std::filesystem::path folder;
  platform::NotificationCenter center;
  std::shared_ptr<core::ImeSettings> settings;
  std::unique_ptr<core::PhraseStore> phrases;
  core::testing::LoopbackServer server;
  core::testing::MemorySession session;
  std::unique_ptr<core::testing::LoopbackClient> loop;
  std::shared_ptr<core::BackupSyncer> syncer;
  BackupCalls calls;
  platform::ManualScheduler queue;
  std::shared_ptr<core::testing::RecordingLog> log = std::make_shared<core::testing::RecordingLog>();
  // Per language code: the uploaded body.
  std::map<std::string, std::string> stored;
  std::vector<std::string> failing;
  // Runs as a request arrives, before the answer.
  std::function<void(const Request&)> onRequest;

 private:
  Reply answer(const Request& request);
};

}  // namespace tolv::app::testing
