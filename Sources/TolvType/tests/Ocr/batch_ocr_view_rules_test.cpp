/*
 * Pins down which batch OCR controls are shown and enabled for a given job. Each test opens a
 * model over a list of pages through the fixture, brings it into a state such as running, stopping
 * or importing, and then compares the plain values returned by batchOcrControls,
 * batchOcrPageControls or batchOcrProgressText. No widget is involved. The fixture's set of
 * available language codes is shared with the opened model, so changing it after opening changes
 * the answers.
 */
#include "TolvType/Ocr/batch_ocr_view_rules.h"

#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "TolvType/Ocr/batch_ocr_model.h"
#include "TolvType/tests/Ocr/batch_ocr_job_fixture.h"

namespace tolv::app {
namespace {

using Kind = BatchOcrRunButton::Kind;
using State = BatchOcrPage::State;
using PageSpec = testing::JobPage;
using BatchOcrViewRulesTest = testing::BatchOcrJobTest;

// The values are the included flag, the state and the text. A default page acts as an included one
// that still waits for recognition.
const PageSpec kPending{};
const PageSpec kDone{true, State::succeeded(), "ᠮᠣᠩᠭᠣᠯ"};
const PageSpec kExcludedDone{false, State::succeeded(), "left out"};
const PageSpec kLeftOut{false, State::pending(), ""};
const PageSpec kFailed{true, State::failed("unreadable"), ""};

// Shortens the expected values in the tables. Opacity has to be given for a dimmed button: a start
// button without work is at 0.45, while the disabled stopping button stays at 1.0.
BatchOcrRunButton button(Kind kind, std::string key, bool primary, bool enabled, double opacity = 1.0) {
  return {kind, std::move(key), primary, enabled, opacity};
}

TEST_F(BatchOcrViewRulesTest, TheButtonsFollowTheJobState) {
  struct Case {
    const char* name;
    std::vector<PageSpec> pages;
    // Runs after opening: makes the language unavailable, starts, stops...
    std::function<void(BatchOcrModel&, std::set<std::string>&)> arrange;
    BatchOcrRunButton run;
    bool bottomPrepare;
    bool copyExport;
  };
  const auto nothing = [](BatchOcrModel&, std::set<std::string>&) {};
  const auto unavailable = [](BatchOcrModel&, std::set<std::string>& codes) { codes.clear(); };
  const auto running = [](BatchOcrModel& model, std::set<std::string>&) { model.start(); };
  const auto stopping = [](BatchOcrModel& model, std::set<std::string>&) {
    model.start();
    model.cancel();
  };
  const auto runningUnavailable = [](BatchOcrModel& model, std::set<std::string>& codes) {
    model.start();
    codes.clear();
  };
  // The run button is picked by the job's activity first: a running job shows stop even when the
  // model is gone. Otherwise included unfinished pages give start, or prepare when the language
  // has no model. The key turns from start to resume once an included page has succeeded, so an
  // excluded result does not count. The bottom prepare button appears when the model is missing
  // and the run button is not already offering to prepare.
  const Case cases[] = {
      {"no pages", {}, nothing, {}, false, false},
      {"no pages, no model", {}, unavailable, {}, true, false},
      {"fresh job", {kPending, kPending}, nothing, button(Kind::start, "batchOcr.start", true, true), false, false},
      {"some done", {kDone, kPending}, nothing, button(Kind::start, "batchOcr.resume", true, true), false, true},
      {"all done", {kDone, kDone}, nothing, button(Kind::start, "batchOcr.resume", true, false, 0.45), false, true},
      {"failed pages are pending", {kDone, kFailed}, nothing, button(Kind::start, "batchOcr.resume", true, true),
       false, true},
      {"only excluded pages done", {kExcludedDone, kPending}, nothing, button(Kind::start, "batchOcr.start", true, true),
       false, false},
      {"nothing included", {kLeftOut}, nothing, button(Kind::start, "batchOcr.start", true, false, 0.45), false, false},
      {"no model, work left", {kPending}, unavailable, button(Kind::prepare, "batchOcr.prepareOffline", true, true),
       false, false},
      {"no model, all done", {kDone}, unavailable, button(Kind::start, "batchOcr.resume", true, false, 0.45), true,
       true},
      {"running", {kPending, kPending}, running, button(Kind::stop, "batchOcr.stop", false, true), false, false},
      {"stopping", {kPending, kPending}, stopping, button(Kind::stop, "batchOcr.stopping", false, false), false,
       false},
      {"running, model gone", {kPending}, runningUnavailable, button(Kind::stop, "batchOcr.stop", false, true), true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Some cases empty this set, so it is refilled before each opening; otherwise the following
    // cases would begin without a model.
    available = {"mvf"};
    auto model = open(c.pages);
    c.arrange(*model, available);
    const auto controls = batchOcrControls(*model);
    EXPECT_EQ(controls.run, c.run);
    EXPECT_EQ(controls.bottomPrepare, c.bottomPrepare);
    EXPECT_EQ(controls.copyExportShown, c.copyExport);
    // Progress depends on the presence of pages alone, so it shows even when none of them is
    // included.
    EXPECT_EQ(controls.progressShown, !c.pages.empty());
    EXPECT_EQ(controls.addEnabled, !model->busy());
    EXPECT_EQ(controls.languageEnabled, !model->busy());
  }
}

TEST_F(BatchOcrViewRulesTest, AnImportInFlightDisablesAddingAndOffersStop) {
  struct Case {
    const char* name;
    std::vector<PageSpec> pages;
    bool stop;
    BatchOcrRunButton run;
  };
  // An empty job keeps the default run button during an import, stopping or not. With a page
  // present, the import offers stop just as a run does.
  const Case cases[] = {
      {"empty job", {}, false, {}},
      {"empty job, stopping", {}, true, {}},
      {"pages present", {kPending}, false, button(Kind::stop, "batchOcr.stop", false, true)},
      {"pages present, stopping", {kPending}, true, button(Kind::stop, "batchOcr.stopping", false, false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = open(c.pages);
    model->add({picture});
    if (c.stop) model->cancel();
    // Nothing has settled the import yet, so it counts as in flight even after cancel, which
    // merely requests the stop.
    ASSERT_TRUE(model->importing());
    const auto controls = batchOcrControls(*model);
    EXPECT_EQ(controls.run, c.run);
    EXPECT_FALSE(controls.addEnabled);
    EXPECT_FALSE(controls.languageEnabled);
  }
}

TEST_F(BatchOcrViewRulesTest, PageButtonsFollowPositionAndBusyness) {
  auto model = open({kDone, kPending, kPending});
  const auto id = [&](std::size_t index) { return model->pages().at(index).id; };
  struct Case {
    const char* name;
    std::size_t index;
    BatchOcrPageControls expected;
  };
  // Moving depends on the position: index 0 cannot go up and index 2 cannot go down. Removal asks
  // for the first page because it is the one with a recognized text.
  const Case idle[] = {
      {"first", 0, {.moveUp = false, .moveDown = true, .remove = true, .include = true, .removeAsks = true}},
      {"middle", 1, {.moveUp = true, .moveDown = true, .remove = true, .include = true, .removeAsks = false}},
      {"last", 2, {.moveUp = true, .moveDown = false, .remove = true, .include = true, .removeAsks = false}},
  };
  for (const auto& c : idle) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(batchOcrPageControls(*model, id(c.index)), c.expected);
  }
  // An unknown id gives the default controls instead of an error.
  EXPECT_EQ(batchOcrPageControls(*model, "no-such-page"), BatchOcrPageControls{});

  model->start();
  ASSERT_TRUE(model->running());
  for (std::size_t index = 0; index < 3; ++index) {
    const auto controls = batchOcrPageControls(*model, id(index));
    // A run locks the whole list, including pages it has not reached and the one already done.
    EXPECT_FALSE(controls.moveUp || controls.moveDown || controls.remove || controls.include) << index;
  }
}

TEST_F(BatchOcrViewRulesTest, ProgressCountsIncludedPagesOnly) {
  // Of the five pages two are excluded, which leaves the done, the failed and the pending one:
  // included is 3. Of these one has succeeded, and the excluded success adds nothing, hence "1 /
  // 3".
  auto model = open({kDone, kExcludedDone, kFailed, {false, State::failed("x"), ""}, kPending});
  const auto controls = batchOcrControls(*model);
  EXPECT_EQ(controls.completed, 1);
  EXPECT_EQ(controls.included, 3);
  EXPECT_EQ(batchOcrProgressText(*model), "1 / 3");
}

}  // namespace
}  // namespace tolv::app
