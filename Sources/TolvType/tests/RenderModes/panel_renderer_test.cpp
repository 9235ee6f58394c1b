/*
 * Composes candidate panels from a picture description and checks their content, colours, scroll
 * position and the image written to disk. compose() gives access to the live views, while render()
 * goes on to a file and reports a size or a failure. Both rely on the bundle that the fixture
 * installs before each test.
 */
#include "TolvType/RenderModes/panel_renderer.h"

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/Catalogs/skin_colors.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/CandidatePanel/candidate_canvas.h"
#include "TolvType/CandidatePanel/candidate_chrome_view.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"

namespace tolv::app::PanelRenderer {
namespace {

using core::Language;

// The skins' colours and the fonts come from the built bundle.
class PanelRendererTest : public ::testing::Test {
 protected:
  void SetUp() override { core::testing::installBuildBundle(); }
};

TEST_F(PanelRendererTest, SampleWordsFillTheGridWithTwelveCandidatesOfFallingScore) {
  const auto panel = compose({.language = Language::bo, .expanded = true});
  const auto& shown = panel.content->state().candidates;
  const auto& words = samples().at(Language::bo);
  ASSERT_EQ(shown.size(), 12u);
  // The sample words repeat in threes and the score falls by 0.01 a step: index 4 shows words[1]
  // with 0.96, and the last, index 11, shows words[2] with 0.89.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown[i].word, words[i % 3]);
    EXPECT_DOUBLE_EQ(shown[i].score, 1 - 0.01 * static_cast<double>(i));
    EXPECT_EQ(shown[i].consumed, -1);
  }
  // Without the expanded grid, a single sample candidate is enough for this language.
  const auto latin = compose({.language = Language::latin});
  ASSERT_EQ(latin.content->state().candidates.size(), 1u);
  EXPECT_EQ(latin.content->state().candidates.front().word, "sample");
}

TEST_F(PanelRendererTest, ThePictureIsTheContentSizeWithTheSurfaceInsetAround) {
  QTemporaryDir scratch;
  const std::filesystem::path folder(scratch.path().toStdString());
  const double inset = core::surface().inset;
  struct Case {
    const char* name;
    Picture picture;
  };
  const Case cases[] = {
      {"bar", {.language = Language::zh, .candidates = zhPagedSample()}},
      {"nothing to show keeps the least size",
       {.language = Language::zh, .candidates = std::vector<core::Candidate>{}}},
      {"vertical columns, dark", {.language = Language::mvf, .dark = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    // The cases write to the same name one after another, so the image read back below is the one
    // this case has just written.
    const auto size = render(c.picture, folder / "picture.png", out);
    ASSERT_TRUE(size) << out.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_GE(size->width(), 48);
    EXPECT_GE(size->height(), 24);
    const QImage image(QString::fromStdString((folder / "picture.png").string()));
    // The returned size is that of the content. The inset is added on both sides, hence twice, and
    // the sum is rounded as a whole.
    EXPECT_EQ(image.size(), QSize(qRound(size->width() + 2 * inset), qRound(size->height() + 2 * inset)));
  }
  std::ostringstream out;
  // The parent folder does not exist and render() does not create it, so the call reports failure.
  EXPECT_FALSE(render({}, folder / "missing" / "picture.png", out));
}

TEST_F(PanelRendererTest, DrawsInTheAppearanceOfItsTheme) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    const auto panel = compose({.language = Language::zh, .dark = dark, .skin = core::CandidateSkin::indigo});
    // Content and chrome keep their own colours, so both are checked: one left in the other
    // appearance would show as a mismatched frame.
    EXPECT_EQ(panel.content->colors(), core::colors(core::CandidateSkin::indigo, dark));
    EXPECT_EQ(panel.chrome->colors(), core::colors(core::CandidateSkin::indigo, dark));
  }
}

TEST_F(PanelRendererTest, ATallGridShowsItsSelectedLastCandidateUnderAScroller) {
  std::vector<std::string> words;
  for (int i = 0; i < 80; ++i) words.push_back("输入法" + std::to_string(i));
  const auto candidates = candidatesFromWords(words);
  const auto panel = compose({.language = Language::zh,
                              .expanded = true,
                              .candidates = candidates,
                              .fixedWidth = 300,
                              .selectedIndex = static_cast<int>(candidates.size()) - 1});
  const double document = panel.content->height();
  // The rest makes sense just when the grid is taller than the panel, so the test ends here if it
  // is not.
  ASSERT_GT(document, panel.size.height());
  EXPECT_LE(panel.size.height(), 900);
  EXPECT_EQ(panel.size.width(), 300);
  auto* scrollView = dynamic_cast<QScrollArea*>(panel.chrome->body());
  ASSERT_NE(scrollView, nullptr);
  EXPECT_EQ(scrollView->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  const int top = scrollView->verticalScrollBar()->value();
  // Turns the candidate's frame into one measured from the top of the document, which is how the
  // scroll bar counts.
  const QRectF last = CandidateCanvas::flipped(panel.content->candidateFrames().back(), document);
  EXPECT_GT(top, 0);
  EXPECT_GE(last.top(), top);
  // Together with the line above: the whole last candidate lies between the scroll position and
  // the panel's height below it.
  EXPECT_LE(last.bottom(), top + panel.size.height());
}

}  // namespace
}  // namespace tolv::app::PanelRenderer
