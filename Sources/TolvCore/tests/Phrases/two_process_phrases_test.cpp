// The input-method server and the settings application each keep a phrase
// store over one file; these tests run the second one as a real process.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include <QProcess>

#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/tests/Phrases/phrase_fixture.h"

namespace tolv::core {
namespace {

using testing::PhraseStoreTest;

std::unique_ptr<QProcess> startPeer(const std::filesystem::path& file, const char* prefix, int count) {
  auto peer = std::make_unique<QProcess>();
  peer->setProcessChannelMode(QProcess::ForwardedChannels);
  peer->start(QStringLiteral(TOLV_TEST_PHRASE_PEER),
              {QStringLiteral("add"), QString::fromStdString(file.string()), QString::fromLatin1(prefix),
               QString::number(count)});
  return peer;
}

TEST_F(PhraseStoreTest, ConcurrentWritersInTwoProcessesLoseNoPhrase) {
  constexpr int kPerWriter = 40;
  ASSERT_TRUE(store->add("before", ""));
  auto first = startPeer(file, "first ", kPerWriter);
  auto second = startPeer(file, "second ", kPerWriter);
  for (int i = 0; i < kPerWriter; ++i) ASSERT_TRUE(store->add("third " + std::to_string(i), ""));
  for (auto* peer : {first.get(), second.get()}) {
    ASSERT_TRUE(peer->waitForFinished(60000));
    ASSERT_EQ(peer->exitCode(), 0);
  }
  // This store saw the others' phrases at its own writes; a fresh one sees all.
  reopen();
  std::set<std::string> texts;
  for (const auto& phrase : store->all()) texts.insert(phrase.text);
  EXPECT_EQ(texts.size(), 1u + 3u * kPerWriter);
  for (const char* prefix : {"first ", "second ", "third "}) {
    for (int i = 0; i < kPerWriter; ++i)
      EXPECT_TRUE(texts.contains(prefix + std::to_string(i))) << prefix << i;
  }
}

TEST_F(PhraseStoreTest, AChangeReloadsAFileAnotherProcessWrote) {
  ASSERT_TRUE(store->upsert("mine", "mine", "", 0, true));
  auto peer = startPeer(file, "theirs ", 1);
  ASSERT_TRUE(peer->waitForFinished(30000));
  ASSERT_EQ(peer->exitCode(), 0);
  EXPECT_EQ(store->count(), 1u);  // reads answer from memory
  ASSERT_TRUE(store->setPinned("mine", false));
  EXPECT_EQ(store->count(), 2u);
  reopen();
  EXPECT_EQ(store->count(), 2u);
  EXPECT_FALSE(store->get("mine")->pinned);
}

}  // namespace
}  // namespace tolv::core
