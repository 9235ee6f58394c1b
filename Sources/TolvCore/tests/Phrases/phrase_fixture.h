#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Phrases/phrase_store.h"

namespace tolv::core::testing {

// A phrase store over a fresh file of its own, on a clock the test sets,
// with its change notifications recorded.
class PhraseStoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new store over the same file, as a restarted process would make.
  void reopen();
  void writeFile(std::string_view bytes) const;
  std::string readFile() const;
  // The "local" flags of the notifications posted so far.
  std::vector<std::string> postedLocal() const;

  std::filesystem::path folder;
  std::filesystem::path file;
  std::int64_t now = 1'700'000'000'000;
  platform::NotificationCenter center;
  std::unique_ptr<PhraseStore> store;
  std::vector<platform::Notification> posted;
  platform::NotificationCenter::ObserverId observer = 0;
};

}  // namespace tolv::core::testing
