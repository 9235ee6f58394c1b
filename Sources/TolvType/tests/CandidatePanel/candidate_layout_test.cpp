/*
 * Checks how CandidateContentView measures and places candidates: a horizontal bar, a vertical
 * list, an expanded grid, vertical Mongolian columns, and the page ranges cut from each. The tests
 * write candidates, language and switches into the view's State and then call the geometry methods
 * directly, so nothing has to be painted. Expected numbers are mostly rebuilt from the view's own
 * measures, such as labelPart(), itemGap() and lineHeight(), which keeps them independent of the
 * fonts' exact widths. State has to be set first, and where rows hang from the view's top edge the
 * view has to be resized first too, because the geometry is computed from both at the time of the
 * call.
 */
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QFontInfo>

#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/Layout/mongolian_word_layout.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/tools/candidate_fixture.h"

namespace tolv::app {
namespace {

using core::Candidate;
using core::CandidateOrigin;
using core::Language;
using fixture::candidate;

std::vector<Candidate> words(std::initializer_list<const char*> texts) {
  std::vector<Candidate> list;
  for (const char* text : texts) list.push_back(candidate(text));
  return list;
}

// GoogleTest builds a new fixture object for each test, so a test starts with a view in its
// default state. The bundle and the fonts are set up once for the suite, before the first
// measurement.
class CandidateLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    core::testing::installBuildBundle();
    FontProvider::shared().registerBundledFonts();
  }

  // Replaces only the candidates and the language. Selection, commit mode, metrics and the other
  // switches stay as the test left them, so a second show() in a test still runs under the earlier
  // settings.
  void show(std::vector<Candidate> list, Language language = Language::zh) {
    auto& state = view.state();
    state.candidates = std::move(list);
    state.language = language;
  }
  CandidateContentView::State& state() { return view.state(); }
  // The natural width of every cell of the bar: label, text and gap.
  std::vector<double> naturalWidths() const {
    // Reads the current state through buildCells(), so it has to be called after show() and after
    // any change of the metrics.
    std::vector<double> widths;
    for (const auto& cell : view.buildCells(false))
      widths.push_back(view.labelPart(cell) + cell.wordWidth + view.itemGap());
    return widths;
  }

  CandidateContentView view;
};

// Widths that fit stay as they are; otherwise the widest ones are cut to one common width. For
// {80, 10, 50} in 100 the 10 is below an even share and stays, which leaves 90 for the other two,
// so each gets 45.
TEST(CandidateBalancing, ShrinksOnlyTheWideWidths) {
  struct Case {
    const char* name;
    std::vector<double> widths;
    double available;
    std::vector<double> balanced;
  };
  // The first case adds up to exactly 60, so an exact fit counts as fitting. The last one has
  // negative room, which gives zero widths and not negative ones.
  const Case cases[] = {
      {"fits", {10, 20, 30}, 60, {10, 20, 30}},
      {"nothing", {}, 0, {}},
      {"wide ones share the rest", {80, 10, 50}, 100, {45, 10, 45}},
      {"all wide", {90, 90}, 100, {50, 50}},
      {"no room", {10, 20}, -5, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The vectors are compared exactly, without a tolerance. That works because expected values
    // such as 45 and 50 have exact binary forms; a case with thirds would need a near comparison.
    EXPECT_EQ(CandidateContentView::balancedWidths(c.widths, c.available), c.balanced);
  }
}

TEST_F(CandidateLayoutTest, AnEmptyListNeedsNoRoom) {
  show({});
  // No candidates means no size at all, whatever room is offered, while the vertical list geometry
  // below keeps a width of its own.
  EXPECT_EQ(view.fittingSize(500), QSizeF(0, 0));
  // Its list would still be as wide as 40 points of text with the padding.
  EXPECT_EQ(view.verticalListGeometry(500).size.width(), 60);
  // The room is the upper limit even for that least width: 30 is offered, so 30 comes back and not
  // 60.
  EXPECT_EQ(view.verticalListGeometry(30).size.width(), 30);
}

TEST_F(CandidateLayoutTest, TheBarKeepsBetweenItsLeastWidthAndItsRoom) {
  show(words({"i"}), Language::latin);
  state().metrics.fontSize = 12;
  state().metrics.indexFontSize = 8;
  // Computed after the font sizes are lowered, since the cell widths follow the metrics. The bar's
  // width is the cells plus the leading inset on one side and hPadding on the other.
  const double alone = naturalWidths()[0] + view.horizontalLeadingInset() + state().metrics.hPadding;
  // Without this the next check could pass for the wrong reason: the least width of 48 only shows
  // when the content alone is narrower.
  ASSERT_LT(alone, 48);
  EXPECT_EQ(view.horizontalGeometry(500).size.width(), 48);
  // Back to the default metrics, so that the second half measures with the normal font sizes.
  state().metrics = {};

  // Two long candidates and a short one in 200 points: together they are too wide, so the bar
  // takes the whole room and has to balance its cells as in the widths test above.
  show(words({"中华人民共和国中华人民共和国", "中华人民共和国中华人民共和国", "中"}));
  const auto bar = view.horizontalGeometry(200);
  EXPECT_EQ(bar.size.width(), 200);
  // The short one keeps its width; the long ones share what is left.
  const auto natural = naturalWidths();
  EXPECT_DOUBLE_EQ(bar.frames[2].width(), natural[2]);
  EXPECT_DOUBLE_EQ(bar.frames[0].width(), bar.frames[1].width());
  const double insets = view.horizontalLeadingInset() + state().metrics.hPadding;
  // The three cells fill exactly what the insets leave of the 200. The tolerance covers the
  // rounding of the divided shares.
  EXPECT_NEAR(bar.frames[0].width() + bar.frames[1].width() + bar.frames[2].width(), 200 - insets, 1e-9);
  // The row grows to the lines of the wrapped candidates.
  const double lines = std::round((bar.frames[0].height() - view.verticalPad()) / view.lineHeight());
  // A single line would mean that the long candidates were narrowed without being wrapped.
  EXPECT_GE(lines, 2);
  // A frame holds one vertical pad and the bar two. With two lines the frame is 2 * lineHeight +
  // pad high, and the bar is 2 * lineHeight + 2 * pad, rounded up.
  EXPECT_EQ(bar.size.height(), std::ceil(lines * view.lineHeight() + 2 * view.verticalPad()));
  // All cells share the row's height, the short candidate included, although its own text needs
  // one line.
  for (const auto& frame : bar.frames) EXPECT_EQ(frame.height(), bar.frames[0].height());
}

TEST_F(CandidateLayoutTest, RightToLeftBarsStartAtTheRight) {
  show(fixture::uyghurList(), Language::ug);
  const double width = 700;
  const auto bar = view.horizontalGeometry(width);
  const double padding = state().metrics.hPadding;
  // The first candidate ends one padding before the right edge, and each later one lies further
  // left.
  EXPECT_DOUBLE_EQ(bar.frames[0].right(), width - padding);
  for (std::size_t i = 1; i < bar.frames.size(); ++i)
    EXPECT_LT(bar.frames[i].left(), bar.frames[i - 1].left());
  EXPECT_EQ(view.horizontalLeadingInset(), padding);
  // The text begins half a gap inside the box, without the label's part.
  const auto cells = view.buildCells(false);
  // If the label had no width, the next check could not tell whether the label's part was left out
  // of the text's offset.
  ASSERT_GT(cells[0].indexWidth, 0);
  EXPECT_DOUBLE_EQ(view.textFrame(cells[0], bar.frames[0]).left(), bar.frames[0].left() + view.itemGap() / 2);
  show(words({"中"}));
  const auto cell = view.buildCells(false).front();
  // Left to right, the label does come before the text: the offset is the cell's left edge at 10,
  // half a gap, and then the label's part.
  EXPECT_DOUBLE_EQ(view.textFrame(cell, QRectF(10, 0, 80, 20)).left(),
                   10 + view.itemGap() / 2 + view.labelPart(cell));
}

TEST_F(CandidateLayoutTest, PagesHoldNineCandidatesAtMost) {
  std::vector<Candidate> list;
  for (int i = 0; i < 20; ++i) list.push_back(candidate("字"));
  show(list);
  // The last argument is the index whose page decides the width. The ranges are half-open, so 20
  // candidates give 0 to 9, 9 to 18 and a rest of two.
  const auto layout = view.collapsedLayout(900, 400, 0);
  ASSERT_EQ(layout.pages.size(), 3u);
  EXPECT_EQ(layout.pages[0], (core::IndexRange{0, 9}));
  EXPECT_EQ(layout.pages[1], (core::IndexRange{9, 18}));
  EXPECT_EQ(layout.pages[2], (core::IndexRange{18, 20}));
  // Candidates from the tenth on have no digit of their own.
  EXPECT_EQ(view.candidateNumber(8, true), QString("9"));
  // Indexes count from zero: index 8 is the ninth candidate with the digit 9, and index 9 gets an
  // empty result, not a 10 or a 0.
  EXPECT_FALSE(view.candidateNumber(9, true));
}

TEST_F(CandidateLayoutTest, MorePagesOrMoreToComeReserveThePageControl) {
  show(words({"中国", "中国人"}));
  const double padding = state().metrics.hPadding;
  const double insets = view.horizontalLeadingInset() + padding;
  const auto cells = view.buildCells(true);
  double extent = 0;
  for (const auto& cell : cells) extent += view.labelPart(cell) + cell.wordWidth + view.itemGap();
  // The room for the page control comes with one more item gap, which sets it off from the last
  // cell.
  const double reserve = view.pageControlReserve() + view.itemGap();

  const auto plain = view.collapsedLayout(900, 400, 0);
  EXPECT_EQ(plain.pages.size(), 1u);
  // One page with nothing to follow reserves nothing, so the width is the content, rounded up, or
  // 48 if that is larger.
  EXPECT_EQ(plain.width, std::max(48.0, std::ceil(insets + extent)));
  state().hasMore = true;
  const auto more = view.collapsedLayout(900, 400, 0);
  EXPECT_EQ(more.pages.size(), 1u);
  // There is still one page, but hasMore alone is enough to bring in the reserve.
  EXPECT_EQ(more.width, std::ceil(reserve + insets + extent));
}

TEST_F(CandidateLayoutTest, TheWidthIsThatOfTheSelectedPage) {
  std::vector<Candidate> list;
  for (int i = 0; i < 9; ++i) list.push_back(candidate("字"));
  list.push_back(candidate("中华人民共和国"));
  show(list);
  const auto first = view.collapsedLayout(900, 400, 0);
  // Index 9 is the first candidate of the second page, which holds just the long word, so the
  // width changes although the list and the room are the same.
  const auto second = view.collapsedLayout(900, 400, 9);
  ASSERT_EQ(first.pages.size(), 2u);
  EXPECT_NE(first.width, second.width);
  EXPECT_EQ(view.collapsedLayout(900, 400, 42).width, first.width) << "beyond every page: the first";
  // A room of 5000 does not make this page wider than 900.
  EXPECT_LE(view.collapsedLayout(5000, 400, 0).width, 900);
}

TEST_F(CandidateLayoutTest, VerticalListsStackRowsFromTheTop) {
  show(words({"中国", "中华人民共和国", "人"}));
  state().layout = core::CandidateLayout::vertical;
  ASSERT_TRUE(view.usesVerticalList());
  // The rows are placed from the top of the view, so its height of 150 enters the result although
  // only the width is passed in.
  view.resize(200, 150);
  const auto list = view.verticalListGeometry(200);
  const double pad = view.verticalPad();
  ASSERT_EQ(list.frames.size(), 3u);
  // The coordinates grow upwards, so QRectF::bottom(), the larger y, is a row's upper edge on the
  // screen. The first row starts one pad below 150, and each next row ends where the previous one
  // begins.
  EXPECT_DOUBLE_EQ(list.frames[0].bottom(), 150 - pad);
  EXPECT_DOUBLE_EQ(list.frames[1].bottom(), list.frames[0].top());
  EXPECT_DOUBLE_EQ(list.frames[2].bottom(), list.frames[1].top());
  EXPECT_EQ(list.buttonRowHeight, 0);
  // Measured from the top of the view down to the lower edge of the last row, plus the pad below
  // it.
  EXPECT_EQ(list.size.height(), std::ceil(150 - list.frames[2].top() + pad));
  state().pageCount = 2;
  // A second page brings in a row for the page buttons, two points higher than the page control's
  // reserve.
  EXPECT_EQ(view.verticalListGeometry(200).buttonRowHeight, view.pageControlReserve() + 2);
  // Pages of a list are cut by height, less the button row once there are
  // several.
  const double room = 2 * (view.lineHeight() + pad) + 2 * pad + view.pageControlReserve() + 2;
  // The room is exactly two one-line rows, the outer pads and the button row. The third candidate
  // therefore moves to a page of its own.
  const auto pages = view.collapsedLayout(300, room, 0).pages;
  EXPECT_EQ(pages, (std::vector<core::IndexRange>{{0, 2}, {2, 3}}));
}

TEST_F(CandidateLayoutTest, LabelsFollowTheCommitModeAndSuffixes) {
  const std::string suffix = "\u202F\u1820\u1834\u1820";  // the ablative, group 9
  show({candidate(suffix), candidate("ᠮᠣᠷᠢ"), candidate("\u1836\u1822", CandidateOrigin::mvfSuffix(3, 2))},
       Language::mvf);
  state().mode = core::CommitMode::direct;
  // Without a selection an engine candidate joined by the narrow no-break
  // space takes its suffix group even in direct mode.
  EXPECT_EQ(view.candidateNumber(0, true), QString("9"));
  // In direct mode an ordinary word has no digit, since it has no suffix group to name.
  EXPECT_FALSE(view.candidateNumber(1, true));
  // A candidate whose origin is mvfSuffix(3, 2) takes its label, 2, from the second number and not
  // from its position, which would give 3.
  EXPECT_EQ(view.candidateNumber(2, true), QString("2"));
  state().selectedIndex = 0;
  EXPECT_FALSE(view.candidateNumber(0, true)) << "with a selection it is an ordinary candidate";
  // Intercept mode numbers by position, so index 0 becomes 1 and the suffix group no longer
  // matters.
  state().mode = core::CommitMode::intercept;
  EXPECT_EQ(view.candidateNumber(0, true), QString("1"));
  // Turning the index numbers off removes the positional digits, but the label of a suffix
  // candidate stays.
  state().showsIndexNumbers = false;
  EXPECT_FALSE(view.candidateNumber(1, false));
  EXPECT_EQ(view.candidateNumber(2, false), QString("2"));
  // Index 7 lies beyond the three candidates. The result is empty, so callers may ask without
  // checking the range.
  EXPECT_FALSE(view.candidateNumber(7, false));
}

TEST_F(CandidateLayoutTest, TheMultilingualPreviewSetsEachScriptInItsFont) {
  show(words({"中文", "བོད་ཡིག"}));
  const auto plain = view.buildCells(false);
  // Without the preview switch the list's language picks the font for every cell, Tibetan text
  // included, at the default size of 18.
  EXPECT_EQ(plain[1].wordText.font, FontProvider::shared().ctFont(Language::zh, 18));
  state().usesMultilingualSampleFonts = true;
  const auto cells = view.buildCells(false);
  // The Tibetan font, larger than the others: its em holds small letters.
  EXPECT_EQ(cells[1].wordText.font, FontProvider::shared().ctFont(Language::bo, 18 * 1.2));
  // The language is found from the letters themselves, not from the list, which is still zh here.
  // Plain Latin letters come back as zh.
  EXPECT_EQ(view.sampleLanguage("ئۇيغۇر"), Language::ug);
  EXPECT_EQ(view.sampleLanguage("abc"), Language::zh);
}

TEST_F(CandidateLayoutTest, TipsShowTheFullTextOfCutCandidates) {
  show(words({"中华人民共和国中华人民共和国", "中"}));
  view.resize(120, 60);
  // toolTipText() looks points up in the hit boxes. Nothing is painted here, so they are filled by
  // hand, after resize() because the frames depend on the view's size.
  state().hitBoxes = view.candidateFrames();
  const QPointF inLong = state().hitBoxes[0].center();
  const QPointF inShort = state().hitBoxes[1].center();
  // The tip is for text that does not fit on one line, so the long candidate has to be cut for the
  // next check to mean anything.
  ASSERT_FALSE(view.candidateFitsOnOneLine(0));
  EXPECT_EQ(view.toolTipText(inLong), QString("中华人民共和国中华人民共和国"));
  EXPECT_FALSE(view.toolTipText(inShort));
  EXPECT_FALSE(view.toolTipText(QPointF(-5, -5)));
  // The button's box is laid over the short candidate, which has no tip of its own, so the text
  // that now appears must come from the button.
  state().expandHitBox = QRectF(inShort, QSizeF(10, 10));
  EXPECT_EQ(view.toolTipText(inShort), QString("展开全部候选"));
  state().expanded = true;
  EXPECT_EQ(view.toolTipText(inShort), QString("收起"));
}

// The grid's four columns, with a view width chosen so that a cell's natural
// width is exactly a quarter.
TEST_F(CandidateLayoutTest, GridCellsSpanOneTwoOrFourColumns) {
  // A cell takes the smallest of one, two or four quarters that holds its natural width. The three
  // short words should take one, the four-character word two and the longest all four.
  show(words({"中国", "中国", "中国", "中国人民", "中华人民共和国中华人民共和国"}));
  state().expanded = true;
  const double padding = state().metrics.hPadding;
  const auto cells = view.buildCells(false);
  const double unit = view.labelPart(cells[0]) + cells[0].wordWidth + view.itemGap();
  // The padding lies on both sides, so this width makes a quarter equal to the natural width of
  // the short cell, the largest cell that still fits in one.
  const double exact = 4 * unit + 2 * padding;

  const auto grid = view.gridGeometry(exact);
  EXPECT_DOUBLE_EQ(grid.frames[0].width(), unit);
  EXPECT_DOUBLE_EQ(grid.frames[1].left(), padding + unit);
  // Three quarters are used: a two-quarter cell starts the next row.
  EXPECT_EQ(grid.rowStarts, (std::vector<int>{0, 3, 4}));
  EXPECT_DOUBLE_EQ(grid.frames[3].width(), 2 * unit);
  EXPECT_DOUBLE_EQ(grid.frames[4].width(), 4 * unit);
  // A hundredth of a point less makes a quarter 0.0025 too narrow for the same cell, and it jumps
  // to two quarters.
  EXPECT_DOUBLE_EQ(view.gridGeometry(exact - 0.01).frames[0].width(), 2 * (exact - 0.01 - 2 * padding) / 4);

  // Right-to-left rows fill from the right.
  show(words({"中国", "中国"}), Language::ug);
  // Measured again, because fonts and labels can differ in another language. The grid is still
  // expanded from above.
  const auto rtlCell = view.buildCells(false).front();
  const double rtlUnit = view.labelPart(rtlCell) + rtlCell.wordWidth + view.itemGap();
  const auto rtl = view.gridGeometry(4 * rtlUnit + 2 * padding);
  // The first cell takes the rightmost quarter, three units from the left padding, and the second
  // the quarter before it.
  EXPECT_DOUBLE_EQ(rtl.frames[0].left(), padding + 3 * rtlUnit);
  EXPECT_DOUBLE_EQ(rtl.frames[1].left(), padding + 2 * rtlUnit);
}

TEST_F(CandidateLayoutTest, TheGridViewportShowsSixRowsAtMost) {
  show(words({"中华人民共和国中华人民共和国", "中华人民共和国中华人民共和国"}));
  state().expanded = true;
  const double pad = view.verticalPad();
  const auto rows = view.gridGeometry(400).rowHeights;
  ASSERT_EQ(rows.size(), 2u);
  const double shown = rows[0] + rows[1];
  // Two rows are fewer than six, so the viewport is just as high as its rows and the two outer
  // pads.
  EXPECT_EQ(view.viewportSize(400, 1000).height(), std::ceil(2 * pad + shown));
  state().hasMore = true;
  // While more candidates are expected, the rows missing from six are reserved as one-line rows:
  // two are there, so four are added to their real heights.
  EXPECT_EQ(view.viewportSize(400, 1000).height(),
            std::ceil(2 * pad + 4 * (view.lineHeight() + pad) + shown));
  // The height on offer is the upper limit, even when it cuts into the rows.
  EXPECT_EQ(view.viewportSize(400, 50).height(), 50);

  std::vector<Candidate> many;
  for (int i = 0; i < 10; ++i) many.push_back(candidate("中华人民共和国中华人民共和国"));
  show(many);
  const auto tall = view.gridGeometry(400).rowHeights;
  ASSERT_EQ(tall.size(), 10u);
  // Ten rows show six. hasMore is still set, but no row is missing, so nothing is reserved. All
  // rows hold the same text, so one height stands for each.
  EXPECT_EQ(view.viewportSize(400, 5000).height(), std::ceil(2 * pad + 6 * tall[0]));
}

TEST_F(CandidateLayoutTest, ScrolledChineseGridsAskForMore) {
  std::vector<Candidate> many;
  for (int i = 0; i < 10; ++i) many.push_back(candidate("中国人民银行总行营业部"));
  show(many);
  state().expanded = true;
  state().hasMore = true;
  view.resize(300, 600);
  const auto grid = view.gridGeometry(300);
  ASSERT_EQ(grid.rowStarts.size(), 10u) << "one candidate a row";
  const double pad = view.verticalPad();
  const double row = view.lineHeight() + pad;
  const double sixRows = 6 * row + 2 * pad;
  // With the flag off, ten rows more than fill a viewport of six, so there is nothing to ask for.
  EXPECT_FALSE(view.expandedDemand(sixRows, false));
  // The count and the candidates of the last six rows.
  EXPECT_EQ(view.expandedDemand(sixRows, true), 10 + 6);

  show(words(
      {"中华人民共和国中华人民共和国", "中华人民共和国中华人民共和国", "中华人民共和国中华人民共和国"}));
  // The result is the total count wanted, not the number to add: 3 held plus 12. A grid that does
  // not fill its viewport asks even with the flag off.
  EXPECT_EQ(view.expandedDemand(sixRows, false), 3 + 12) << "three rows in a viewport of six";
  EXPECT_EQ(view.expandedDemand(sixRows, true), 3 + 12);
  // The same short list in another language asks for nothing, and neither does a Chinese list once
  // hasMore is off.
  state().language = Language::mnCyrl;
  EXPECT_FALSE(view.expandedDemand(sixRows, true));
  state().language = Language::zh;
  state().hasMore = false;
  EXPECT_FALSE(view.expandedDemand(sixRows, true));
}

TEST_F(CandidateLayoutTest, GridLabelsNumberTheSelectedRow) {
  show(words({"中", "国", "人", "民", "银", "行", "总", "部"}));
  state().expanded = true;
  view.resize(400, 200);
  state().selectedIndex = 5;
  const auto frames = view.candidateFrames();
  // Eight cells of one quarter make two rows, and the selected index 5 lies in the second one,
  // which covers 4 to 7. The digits count from the start of that row, so index 4 shows 1 and index
  // 7 shows 4.
  ASSERT_EQ(view.gridGeometry(400).rowStarts, (std::vector<int>{0, 4}));
  EXPECT_FALSE(view.candidateNumber(0, false));
  EXPECT_EQ(view.candidateNumber(4, false), QString("1"));
  EXPECT_EQ(view.candidateNumber(7, false), QString("4"));
  state().mode = core::CommitMode::direct;
  EXPECT_FALSE(view.candidateNumber(4, false));
  // Each cell of an intercept grid keeps room for one digit.
  state().mode = core::CommitMode::intercept;
  // Cell 0 lies outside the selected row and shows no digit, yet its index line is set with a 9,
  // so the label's room is there before the row is selected.
  EXPECT_EQ(view.buildCells(false)[0].indexLine->text(), QString("9"));
}

// Loads the Mongolian list before each test. Tests that need other words call show() again, which
// replaces only the list and the language.
class VerticalColumnsTest : public CandidateLayoutTest {
 protected:
  void SetUp() override { show(fixture::mongolianList(), Language::mvf); }
};

TEST_F(VerticalColumnsTest, ACandidateWithoutWordsTakesOneStride) {
  show({candidate("ᠮᠣᠩᠭᠣᠯ"), candidate(" "), candidate("ᠨᠣᠮ")}, Language::mvf);
  const auto plan = view.verticalPlan(false);
  // A blank candidate has no words to lay out, but it still gets one full column and a number, so
  // it can be seen and picked.
  EXPECT_DOUBLE_EQ(plan.cells[1].frame.width(), plan.stride);
  EXPECT_DOUBLE_EQ(plan.cells[1].frame.height(), view.verticalPad() + plan.columnHeight + plan.headerHeight);
  EXPECT_TRUE(plan.cells[1].numberLine);
}

TEST_F(VerticalColumnsTest, NumberingEveryCellKeepsOneBand) {
  state().verticalWidthBudget = 150;
  const auto wrapped = view.verticalPlan(false);
  EXPECT_GT(wrapped.cells.back().frame.top(), 0) << "a narrow budget wraps into bands";
  // With the flag on, the same budget of 150 no longer wraps: each cell's top is 0, which is the
  // first band.
  for (const auto& cell : view.verticalPlan(true).cells) EXPECT_EQ(cell.frame.top(), 0);
}

TEST_F(VerticalColumnsTest, DirectModeDigitsTakeNoHeaderButSuffixLabelsDo) {
  const double withHeader = view.verticalPlan(false).headerHeight;
  EXPECT_GT(withHeader, 0);
  state().mode = core::CommitMode::direct;
  // The digits are the only labels in this list, and direct mode drops them, so the header above
  // the columns goes as well.
  EXPECT_EQ(view.verticalPlan(false).headerHeight, 0);
  show({candidate("\u1836\u1822", CandidateOrigin::mvfSuffix(3, 2)), candidate("\u1822")}, Language::mvf);
  state().mode = core::CommitMode::direct;
  const auto suffix = view.verticalPlan(false);
  // One suffix label among the cells is enough to bring the header back.
  EXPECT_GT(suffix.headerHeight, 0);
  EXPECT_GT(suffix.cells[0].frame.top(), 0) << "room for the suffix key above";
}

TEST_F(VerticalColumnsTest, AShortFixedColumnIsRaisedToTheLongestWord) {
  // A fixed column height far below what any word needs, so the plan has to raise it.
  state().measuredVerticalColumnHeight = 5;
  const auto plan = view.verticalPlan(false);
  const QFont font = FontProvider::shared().ctFont(Language::mvf, state().metrics.fontSize);
  double longest = 0;
  for (const auto& candidate : state().candidates) {
    // The line's width is its length along the column, so the minimum is measured with horizontal
    // glyph lines in the font of the view's own size.
    longest = std::max(
        longest,
        core::MongolianWordLayout::minimumHeight(candidate.displayText(), [&](std::string_view text) {
          return static_cast<double>(core::MongolianGlyphLine(text, font, Qt::black).width());
        }));
  }
  // Makes sure that the given height of 5 really was too small for the longest word.
  EXPECT_GT(longest, 5);
  EXPECT_DOUBLE_EQ(plan.columnHeight, longest);
}

TEST_F(VerticalColumnsTest, ExpandedBandsHoldTenColumnsAtMost) {
  std::vector<Candidate> list;
  for (int i = 0; i < 14; ++i) list.push_back(candidate("ᠨᠣᠮ"));
  show(list, Language::mvf);
  // Wide enough for all 14 columns, so a break can only come from the limit on expanded bands.
  state().verticalWidthBudget = 5000;
  const auto collapsed = view.verticalPlan(false);
  EXPECT_EQ(collapsed.cells.back().frame.top(), 0) << "collapsed: only the budget limits a band";
  state().expanded = true;
  const auto expanded = view.verticalPlan(false);
  EXPECT_EQ(expanded.cells[9].frame.top(), 0);
  // Index 9 is the tenth column and still in the first band; index 10 opens the second one, back
  // at the left edge.
  EXPECT_GT(expanded.cells[10].frame.top(), 0);
  EXPECT_EQ(expanded.cells[10].frame.left(), 0);
}

TEST_F(VerticalColumnsTest, PaginationMeasuresTheColumnsOfTheWholeList) {
  // Pagination also writes to the state: it keeps the column height measured over the whole list
  // and the width it was given. candidateFrames() is called afterwards and works with both.
  const auto layout = view.collapsedLayout(300, 500, 0);
  ASSERT_TRUE(state().measuredVerticalColumnHeight);
  EXPECT_EQ(state().verticalWidthBudget, 300);
  ASSERT_GE(layout.pages.size(), 2u);
  EXPECT_LE(layout.width, 300);
  view.resize(static_cast<int>(layout.width), 300);
  const auto frames = view.candidateFrames();
  ASSERT_EQ(frames.size(), state().candidates.size());
  EXPECT_DOUBLE_EQ(frames[0].left(), state().metrics.hPadding);
  // The larger y is the upper edge, so the first column hangs one pad below the top of the 300
  // point view.
  EXPECT_DOUBLE_EQ(frames[0].bottom(), 300 - view.verticalPad());
}

}  // namespace
}  // namespace tolv::app
