/*
 * Checks the text and files that rendering leaves behind: the aligned line per picture, the folder
 * with its closing line, and the capture of a view. captureView writes a file and returns true in
 * silence, or returns false and adds a line to the stream saying why.
 */
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include "TolvType/RenderModes/render_output.h"
#include "TolvType/RenderModes/view_capture.h"

namespace tolv::app {
namespace {

TEST(RenderedLine, PadsTheNameByCharactersAndRoundsToWholePoints) {
  struct Case {
    std::string_view file;
    int column;
    QSizeF size;
    std::optional<std::string_view> label;
    std::string_view line;
  };
  const Case cases[] = {
      {"a.png", 8, {480.4, 36.6}, "竖排", "✓ a.png     480×37  竖排"},
      {"settings_about.png", 10, {1000, 720}, std::nullopt, "✓ settings_about.png  1000×720"},
      // Halves go to the even neighbour, as a "%.0f" format does.
      {"蒙.png", 6, {2.5, 3.5}, "", "✓ 蒙.png   2×4  "},
  };
  // The name is padded to the column, then two spaces follow. "蒙.png" has five characters, so
  // column 6 gives one space plus two; counting its seven UTF-8 bytes would give no padding. A
  // name longer than the column is kept whole. An empty label still leaves its two spaces, an
  // absent one leaves none.
  for (const auto& c : cases) EXPECT_EQ(renderedLine(c.file, c.column, c.size, c.label), c.line);
}

TEST(RenderFolder, IsCreatedWithItsParentsAndNamedInTheClosingLine) {
  QTemporaryDir scratch;
  // Neither "a" nor "b" exists yet, so creating just the last folder would fail.
  const std::filesystem::path folder = std::filesystem::path(scratch.path().toStdString()) / "a" / "b";
  prepareRenderFolder(folder);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  std::ostringstream out;
  printRenderFolder(out, folder);
  EXPECT_EQ(out.str(), "\n产物目录:" + folder.string() + "\n");
}

TEST(ViewCapture, WritesTheViewAsItShowsOrSaysWhyNot) {
  QTemporaryDir scratch;
  const std::filesystem::path folder(scratch.path().toStdString());
  QWidget view;
  view.setStyleSheet("background: #1f6feb");
  view.setAttribute(Qt::WA_StyledBackground);
  view.resize(30, 20);
  std::ostringstream out;
  ASSERT_TRUE(captureView(view, folder / "view.png", out));
  EXPECT_EQ(out.str(), "");
  const QImage picture(QString::fromStdString((folder / "view.png").string()));
  EXPECT_EQ(picture.size(), QSize(30, 20));
  // The middle pixel proves that the view was really painted, not just that an image of the right
  // size was saved.
  EXPECT_EQ(picture.pixelColor(15, 10), QColor("#1f6feb"));

  QWidget empty;
  empty.resize(0, 0);
  EXPECT_FALSE(captureView(empty, folder / "empty.png", out));
  EXPECT_FALSE(captureView(view, folder / "missing" / "view.png", out));
  // Both failures add to the same stream, in the order of the calls. A view without area fails
  // before any file is made, while a missing folder fails at the writing.
  EXPECT_EQ(out.str(), "✗ empty.png 位图创建失败\n✗ view.png 写入失败\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "empty.png"));
}

// A picture with a text its frame cuts is written all the same, to be looked
// at, and the cut text is named.
TEST(ViewCapture, WritesAPictureWithACutTextButSaysWhichTextIsCut) {
  QTemporaryDir scratch;
  const std::filesystem::path folder(scratch.path().toStdString());
  QWidget view;
  view.resize(120, 30);
  auto* label = new QLabel(QStringLiteral("识别中…"), &view);
  // Twenty points are too narrow for the text, though the view itself has room for it.
  label->setGeometry(0, 0, 20, 30);
  std::ostringstream out;
  // False here does not mean that there is no picture: the file exists, and the message is what
  // tells this case from a failed write.
  EXPECT_FALSE(captureView(view, folder / "cut.png", out));
  EXPECT_TRUE(out.str().starts_with("✗ cut.png 文字放不下:「识别中…」 ")) << out.str();
  EXPECT_TRUE(std::filesystem::exists(folder / "cut.png"));
}

}  // namespace
}  // namespace tolv::app
