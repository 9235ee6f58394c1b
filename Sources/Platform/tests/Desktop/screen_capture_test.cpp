/*
 * Runs ScreenCapture::run against a fake portal process and a small shell script in place of the
 * screenshot tool. The fixture starts and stops the portal, and its capture helper turns the Qt
 * event loop until the exit status arrives. Portal and tool append to one log, so its text shows
 * which of them ran and in what order, while the bytes of the output file show whose picture was
 * kept.
 */
#include "Platform/Desktop/screen_capture.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include "Platform/Desktop/screenshot_portal.h"
#include "Platform/Files/folders.h"

namespace tolv::platform {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits up to ten seconds while Qt events are handled, so that replies can arrive during the wait.
// The condition is asked once more at the end, so the result is its state then and not whether
// time ran out.
bool spinUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

// Captures against a portal of the test's own on the session bus (each test
// process has a bus of its own) and a tool to fall back on that notes in the
// same log that it ran.
class ScreenCaptureTest : public ::testing::Test {
 protected:
  // The picture is plain text, since the tests compare bytes and decode no image.
  void SetUp() override {
    fs::create_directories(folder);
    fs::remove(output);
    fs::remove(log);
    std::ofstream(picture, std::ios::binary) << "portal-picture";
  }
  void TearDown() override { stopPortal(); }

  void startPortal(const QString& answer) {
    portal.start(QStringLiteral(TOLV_TEST_FAKE_PORTAL),
                 {answer, QString::fromStdString(picture.string()), QString::fromStdString(log.string())});
    // QProcess::start returns before the program has claimed its bus name, so a capture begun at
    // once could miss the portal.
    ASSERT_TRUE(spinUntil([] { return ScreenshotPortal::available(); })) << "the portal never came up";
  }
  // Waits until the portal is seen to be gone, or a following case without a portal could still
  // find the old one. TearDown may call this after a test has, as a stopped process returns early.
  void stopPortal() {
    if (portal.state() == QProcess::NotRunning) return;
    portal.kill();
    portal.waitForFinished();
    EXPECT_TRUE(spinUntil([] { return !ScreenshotPortal::available(); }));
  }
  ScreenCapture::Command toolAndPortal(bool usePortal) const {
    // The output path comes last and is "$0" of the script.
    ScreenCapture::Command command{"/bin/sh", "-c",
                                   "echo tool >> '" + log.string() + "'; printf tool-picture > \"$0\""};
    command.portal = usePortal;
    return command;
  }
  // The capture's exit status; none when it could not start or never ended.
  std::optional<int> capture(const ScreenCapture::Command& command) {
    std::optional<int> status;
    // When run returns false there is no status to wait for, so the helper returns none without
    // spending the ten seconds.
    if (!ScreenCapture::run(command, output, [&](int exitStatus) { status = exitStatus; }, nullptr)) return {};
    spinUntil([&] { return status.has_value(); });
    return status;
  }

  const fs::path folder = Folders::home() / "capture";
  const fs::path picture = folder / "picture.png";
  const fs::path output = folder / "tolvtype-ocr-shot.png";
  const fs::path log = folder / "calls.log";
  const fs::path portalsOwnFile = Folders::home() / "Pictures" / "Screenshot.png";
  QProcess portal;
};

TEST_F(ScreenCaptureTest, ThePortalComesFirstAndTheToolIsTheFallBack) {
  struct Case {
    const char* name;
    std::optional<QString> portalAnswer;  // none: no portal on the bus
    bool usePortal;
    int status;
    std::optional<std::string> picture;
    std::string calls;
  };
  // A cancelled dialog ends with status 1 and no "tool" line, since the user's refusal must not
  // lead to a second capture. Answer 2 and a refused call do go on to the tool, and the log then
  // shows the portal's line first.
  const Case cases[] = {
      {"the portal's picture", "0", true, 0, "portal-picture", "parent= interactive=true\n"},
      {"cancelled in the portal's dialog", "1", true, 1, std::nullopt, "parent= interactive=true\n"},
      {"the portal cannot take it", "2", true, 0, "tool-picture", "parent= interactive=true\ntool\n"},
      {"the portal refuses the call", "refuse", true, 0, "tool-picture", "parent= interactive=true\ntool\n"},
      {"no portal on the bus", std::nullopt, true, 0, "tool-picture", "tool\n"},
      {"a command without the portal", "0", false, 0, "tool-picture", "tool\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole table, so each case has to clear the picture and log of the
    // one before.
    fs::remove(output);
    fs::remove(log);
    if (c.portalAnswer) startPortal(*c.portalAnswer);
    EXPECT_EQ(capture(toolAndPortal(c.usePortal)), c.status);
    // A missing file becomes nullopt, which keeps it apart from a file that exists but is empty.
    EXPECT_EQ(fs::exists(output) ? std::optional(fileText(output)) : std::nullopt, c.picture);
    EXPECT_EQ(fileText(log), c.calls);
    EXPECT_FALSE(fs::exists(portalsOwnFile)) << "the portal's copy of the screen is moved, not left behind";
    stopPortal();
  }
}

TEST_F(ScreenCaptureTest, WithoutAToolAFailedPortalEndsWithoutAPictureAndNoPortalCannotStart) {
  startPortal("2");
  ScreenCapture::Command portalOnly;
  portalOnly.portal = true;
  EXPECT_EQ(capture(portalOnly), 1);
  EXPECT_FALSE(fs::exists(output));
  stopPortal();

  std::string error;
  // With the portal gone and no tool set, the failure comes from run itself, with a message; the
  // callback records a test failure if it is called.
  EXPECT_FALSE(ScreenCapture::run(portalOnly, output, [](int) { ADD_FAILURE() << "never told"; }, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(ScreenCapture::run(ScreenCapture::Command(), output, [](int) { ADD_FAILURE(); }, &error));
}

}  // namespace
}  // namespace tolv::platform
