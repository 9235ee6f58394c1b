/*
 * Gives each phrase test a store over a file of its own, in a folder named after the running test.
 * SetUp empties that folder and registers the observer before reopen builds the store.
 */
#include "TolvCore/tests/Phrases/phrase_fixture.h"

#include <fstream>
#include <sstream>

#include "Platform/Files/folders.h"

namespace tolv::core::testing {

void PhraseStoreTest::SetUp() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  folder = platform::Folders::applicationSupport() / "phrases" / test->test_suite_name() / test->name();
  std::filesystem::remove_all(folder);
  file = folder / "user_phrases.json";
  observer = center.addObserver(std::string(PhraseStore::didChangeNotification), nullptr,
                                [this](const platform::Notification& n) { posted.push_back(n); });
  reopen();
}

void PhraseStoreTest::TearDown() { center.removeObserver(observer); }

void PhraseStoreTest::reopen() {
  // Assigning alone would build the new store while the old one still existed.
  store.reset();
  store = std::make_unique<PhraseStore>(file, &center, [this] { return now; });
  posted.clear();
}

void PhraseStoreTest::writeFile(std::string_view bytes) const {
  std::filesystem::create_directories(folder);
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string PhraseStoreTest::readFile() const {
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << stream.rdbuf();
  return bytes.str();
}

std::vector<std::string> PhraseStoreTest::postedLocal() const {
  std::vector<std::string> flags;
  // at throws if a notification lacks the flag, so a missing one fails the test.
  for (const auto& notification : posted) flags.push_back(notification.userInfo.at("local"));
  return flags;
}

}  // namespace tolv::core::testing
