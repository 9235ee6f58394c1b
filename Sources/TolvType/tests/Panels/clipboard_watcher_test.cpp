/*
 * Drives a clipboard watcher with a fake clipboard, a hand-run main queue and a clock held in the
 * fixture, so the tests decide when work runs and what time it sees. A copy replaces the fake's
 * data, raises its change count and calls the watcher's handler; the outcome is checked after
 * tick() has run the queue. Results are read in two places: the history's entries, newest first,
 * and a log of the refresh and copied callbacks in the order they ran. A changed setting takes
 * effect here through applySettings(), which has to follow the change.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include "Platform/Desktop/clipboard.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Catalogs/clipboard_history.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Panels/clipboard_watcher.h"

namespace tolv::app::testing {
namespace {

// A clipboard the test copies into.
class FakeClipboard final : public platform::Clipboard {
 public:
  std::int64_t changeCount() const override { return count; }
  const QMimeData* contents() const override { return data.get(); }
  void onChange(std::function<void()> handler) override { changed = std::move(handler); }

  void copyText(const std::string& text) {
    auto next = std::make_unique<QMimeData>();
    next->setText(QString::fromStdString(text));
    copy(std::move(next));
  }
  void copyImage() {
    auto next = std::make_unique<QMimeData>();
    next->setImageData(QImage(4, 4, QImage::Format_RGB32));
    copy(std::move(next));
  }
  // The new data and count are in place before the handler runs, because a handler that reads the
  // clipboard straight away must see this copy and not the one before. Before a handler is set, a
  // copy just changes the state.
  void copy(std::unique_ptr<QMimeData> next) {
    data = std::move(next);
    ++count;
    if (changed) changed();
  }

  std::int64_t count = 7;
  std::unique_ptr<QMimeData> data;
  std::function<void()> changed;
};

class ClipboardWatcherTest : public core::testing::SettingsTest {
 protected:
  void SetUp() override {
    core::testing::SettingsTest::SetUp();
    history = std::make_unique<core::ClipboardHistory>(std::filesystem::path(dir.path().toStdString()) /
                                                           "clipboard_history.json",
                                                       &center);
    ClipboardWatcher::Environment environment;
    environment.history = history.get();
    environment.clipboard = &clipboard;
    // The fixture keeps ownership of the settings. The empty deleter lets the watcher hold a
    // shared pointer without a second delete when the last copy goes.
    environment.settings = std::shared_ptr<core::ImeSettings>(settings.get(), [](core::ImeSettings*) {});
    environment.mainQueue = &queue;
    environment.now = [this] { return now; };
    environment.refreshPanel = [this] { calls.push_back("refresh"); };
    // Both callbacks write to one log, so a test can check their order as well as their number.
    environment.copied = [this](const std::string& text) { calls.push_back("copied:" + text); };
    watcher = std::make_unique<ClipboardWatcher>(environment);
  }
  void TearDown() override {
    // The watcher goes first because it was given a raw pointer to the history, and both go before
    // the base fixture takes down what it set up for them.
    watcher.reset();
    history.reset();
    core::testing::SettingsTest::TearDown();
  }
  void turnOn() {
    settings->set(core::SettingsKey::clipboardEnabled, true);
    watcher->applySettings();
  }
  // A turn of the main loop, a second after the last.
  void tick() {
    // The clock moves before the queue runs, so work done in this turn reads the new time.
    now += 1;
    queue.runPending();
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> result;
    for (const auto& entry : history->list()) result.push_back(entry.text);
    return result;
  }

  QTemporaryDir dir;
  platform::ManualScheduler queue;
  FakeClipboard clipboard;
  std::unique_ptr<core::ClipboardHistory> history;
  std::unique_ptr<ClipboardWatcher> watcher;
  double now = 1'800'000'000;
  std::vector<std::string> calls;
};

// The second A moves the existing entry to the front instead of adding another, which leaves A, B.
// The fourth copy repeats the entry that is already newest, so four copies give three pairs of
// callbacks.
TEST_F(ClipboardWatcherTest, CopiesOfABThenAAreRecordedOnceEachWithTheLastCopyNewest) {
  turnOn();
  for (const char* text : {"A", "B", "A"}) {
    clipboard.copyText(text);
    tick();
  }
  clipboard.copyText("A");
  tick();
  EXPECT_EQ(texts(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(history->list().front().at, now - 2)
      << "A carries the time of its last recorded copy, not its repeat's";
  EXPECT_EQ(calls, (std::vector<std::string>{"refresh", "copied:A", "refresh", "copied:B", "refresh",
                                             "copied:A"}))
      << "a repeat of the newest entry is neither refreshed nor uploaded";
}

// The length limit is inclusive: maxLength characters are kept and one more is refused. A text of
// white space alone is refused, while one with other characters keeps its outer spaces untouched.
TEST_F(ClipboardWatcherTest, ImagesOverlongTextsAndBlankTextsAreNotRecorded) {
  turnOn();
  const std::string longest(core::ClipboardHistory::maxLength, 'x');
  clipboard.copyImage();
  tick();
  clipboard.copyText(longest + "x");
  tick();
  clipboard.copyText(" \n ");
  tick();
  EXPECT_TRUE(texts().empty());
  clipboard.copyText(longest);
  tick();
  clipboard.copyText("  padded ");
  tick();
  EXPECT_EQ(texts(), (std::vector<std::string>{"  padded ", longest}));
}

TEST_F(ClipboardWatcherTest, NothingIsRecordedWhileSecureInputIsOnNorAfterwards) {
  turnOn();
  history->setSuspended(true);
  clipboard.copyText("hunter2");
  tick();
  history->setSuspended(false);
  // The second turn proves that the copy was dropped and not put off: lifting the suspension does
  // not bring it back.
  tick();
  EXPECT_TRUE(texts().empty());
  EXPECT_TRUE(calls.empty());
}

TEST_F(ClipboardWatcherTest, WatchesOnlyWhileHistoryIsOnAndOffersTheCurrentTextWhenTurnedOn) {
  clipboard.copyText("before");
  watcher->applySettings();
  EXPECT_FALSE(watcher->isWatching());
  tick();
  EXPECT_TRUE(texts().empty());

  turnOn();
  // Applying the same settings twice must not queue a second look, hence the single pending task
  // below.
  turnOn();
  EXPECT_EQ(queue.pendingCount(), 1u) << "one first look";
  tick();
  EXPECT_EQ(texts(), std::vector<std::string>{"before"});
  EXPECT_EQ(queue.pendingCount(), 0u) << "nothing wakes the watcher but a change";

  settings->set(core::SettingsKey::clipboardEnabled, false);
  watcher->applySettings();
  EXPECT_FALSE(watcher->isWatching());
  clipboard.copyText("while off");
  // The clipboard holds one content at a time, so turning the history on again can offer just this
  // text; \"while off\" is already gone.
  clipboard.copyText("last while off");
  tick();
  turnOn();
  tick();
  EXPECT_EQ(texts(), (std::vector<std::string>{"last while off", "before"}));
}

// Thirty copies, 0 to 29, fit under the limit of 50. Lowering it to 20 drops copies 0 to 9, so the
// oldest one left is \"copy 10\". No tick follows applySettings(), which shows that the trimming
// happens inside the call.
TEST_F(ClipboardWatcherTest, ApplyingALowerLimitDropsTheOldestEntriesAtOnce) {
  settings->setClipboardLimit(50);
  turnOn();
  for (int i = 0; i < 30; ++i) {
    clipboard.copyText("copy " + std::to_string(i));
    tick();
  }
  ASSERT_EQ(history->list().size(), 30u);
  settings->setClipboardLimit(20);
  watcher->applySettings();
  EXPECT_EQ(history->list().size(), 20u);
  EXPECT_EQ(history->list().back().text, "copy 10");
}

}  // namespace
}  // namespace tolv::app::testing
