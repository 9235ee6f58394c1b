/*
 * Turns the candidates held in the view's state into measured cells and supplies the gaps,
 * paddings and line sizes that go with them. Building the cells picks a font for each text by its
 * script, shapes the text as one unbroken line and adds a number label or the room for one; only
 * when a box proves too narrow is that line broken again. Apart from the constructor, everything
 * here only reads the state and caches nothing, so each call reflects the state of that moment.
 * The sizes are in the view's units, with the ascent counted upwards from the baseline.
 */
#include "TolvType/CandidatePanel/candidate_content_view.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>

#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/Session/candidate_navigation.h"
#include "TolvCore/Session/language_rules.h"
#include "TolvType/CandidatePanel/candidate_canvas.h"
#include "TolvType/CandidatePanel/candidate_theme.h"
#include "TolvType/Kit/ZaRI/font_provider.h"

namespace tolv::app {
namespace {

// Tibetan text in the bundled font: larger than the candidates' size, whose
// em the font fills with small letters and room for deep stacks, and lower
// in the system font's line than a Latin or Chinese text (in ems of that
// size), as its letters hang from a headline near the top of the line.
constexpr double kTibetanScale = 1.2;
constexpr double kTibetanDrop = 0.15;

// Only Tibetan is enlarged: a size of 20 becomes 24, any other language keeps 20.
double textSize(core::Language language, double size) {
  return language == core::Language::bo ? size * kTibetanScale : size;
}

using core::CandidateOrigin;
using core::Language;

// Both ends belong to the range.
bool inRange(char32_t scalar, char32_t first, char32_t last) { return first <= scalar && scalar <= last; }

}  // namespace

CandidateContentView::CandidateContentView(QWidget* parent) : QWidget(parent) {
  // The client keeps the keyboard; the pointer is followed for hover marks.
  setFocusPolicy(Qt::NoFocus);
  // Without tracking, Qt reports pointer moves only while a button is held down.
  setMouseTracking(true);
}

core::SkinColors CandidateContentView::colors() const {
  return core::colors(state_.skin, Theme::isDark(palette()));
}

// Gives nullptr for an index outside the list. The pointer leads into the state's vector, so it
// must not be kept across a change of the candidates.
const core::Candidate* CandidateContentView::candidate(int index) const {
  if (index < 0 || index >= static_cast<int>(state_.candidates.size())) return nullptr;
  return &state_.candidates[static_cast<std::size_t>(index)];
}

QFont CandidateContentView::languageFont() const {
  return FontProvider::shared().ctFont(state_.language, textSize(state_.language, state_.metrics.fontSize));
}

// Yields one cell per candidate in list order, so a cell's position equals its index.
std::vector<CandidateContentView::Cell> CandidateContentView::buildCells(bool numberEveryCell) const {
  const auto palette = colors();
  auto& fonts = FontProvider::shared();
  const QFont labelFont = fonts.monoCTFont(state_.metrics.indexFontSize);
  std::vector<Cell> cells;
  cells.reserve(state_.candidates.size());
  for (int i = 0; i < static_cast<int>(state_.candidates.size()); ++i) {
    const auto& candidate = state_.candidates[static_cast<std::size_t>(i)];
    const bool selected = state_.selectedIndex == i;
    const QColor textColor = CandidateCanvas::color(selected ? palette.selectedText : palette.text, 1);
    const QColor labelColor = CandidateCanvas::color(selected ? palette.selectedText : palette.indexText, 1);

    const QString text = QString::fromStdString(candidate.displayText());
    const Language sample = sampleLanguage(text);
    // Emoji candidates take the emoji font at the plain size, whatever script was found in their
    // text.
    const QFont font = candidate.origin.kind() == CandidateOrigin::Kind::emoji
                           ? fonts.emojiCTFont(state_.metrics.fontSize)
                           : fonts.ctFont(sample, textSize(sample, state_.metrics.fontSize));
    const CandidateText wordText{text, font, textColor, core::isRTL(sample)};
    const CandidateTextLine wordLine(wordText);

    std::optional<QString> label;
    // In a non-Mongolian grid a digit depends on the candidate's row, and so on the frames. This
    // test keeps candidateNumber's row lookup from being reached while cells are still being
    // measured.
    if (!state_.expanded || state_.language == Language::mvf || numberEveryCell) {
      label = candidateNumber(i, numberEveryCell);
    } else if (state_.mode == core::CommitMode::intercept) {
      // Every grid cell keeps one digit's room; the digits shown are chosen
      // when the grid is painted.
      label = QStringLiteral("9");
    }
    std::optional<CandidateTextLine> indexLine;
    if (label) indexLine.emplace(CandidateText{*label, labelFont, labelColor, false});
    // A width of 0 stands for no label; labelPart() then drops the gap as well.
    const double indexWidth = indexLine ? indexLine->width() : 0;
    cells.push_back(
        {i, indexLine, wordLine, wordText, indexWidth, wordLine.width(), state_.metrics.indexGap});
  }
  return cells;
}

std::optional<QString> CandidateContentView::candidateNumber(int index, bool numberEveryCell) const {
  const core::Candidate* candidate = this->candidate(index);
  if (candidate == nullptr) return std::nullopt;
  // An engine word that begins with the narrow no-break space counts as a suffix only while
  // nothing is selected. The optional itself is tested, so a selected index 0 counts as a
  // selection.
  const bool attachedSuffix = !state_.selectedIndex &&
                              candidate->origin.kind() == CandidateOrigin::Kind::engine &&
                              candidate->word.starts_with(core::MvfRules::nnbsp);
  const bool suffix = candidate->origin.kind() == CandidateOrigin::Kind::mvfSuffix || attachedSuffix;
  const auto shortcut = [&]() -> std::optional<QString> {
    const auto number = candidate->shortcutNumber(index, state_.selectedIndex.has_value());
    if (!number) return std::nullopt;
    return QString::number(*number);
  };
  const bool direct = state_.mode == core::CommitMode::direct;

  // This request overrides both the number setting and the expanded state; in direct mode only
  // suffixes are numbered.
  if (numberEveryCell) {
    if (direct && !suffix) return std::nullopt;
    return shortcut();
  }
  // Suffixes keep their shortcut label even when ordinary numbers are turned off.
  if (!state_.showsIndexNumbers) return suffix ? shortcut() : std::nullopt;
  if (!state_.expanded) return shortcut();
  // Ordinary candidates in the expanded Mongolian view count through the whole list with no upper
  // limit: index 11 shows 12.
  if (state_.language == Language::mvf) return suffix ? shortcut() : QString::number(index + 1);
  if (direct) return std::nullopt;
  const auto frames = candidateFrames();
  // Only the row of the selected candidate is numbered, or that of candidate 0 without a
  // selection. With a row of 5, 6, 7, index 6 is at position 1 and gets the digit 2; past the
  // ninth place there is none.
  const auto row = core::CandidateNavigation::rowIndices(state_.selectedIndex.value_or(0), frames);
  const auto at = std::ranges::find(row, index);
  if (at == row.end()) return std::nullopt;
  const auto position = at - row.begin();
  if (position > 8) return std::nullopt;
  return QString::number(position + 1);
}

// The first character from a listed range decides, and characters outside them are passed over: a
// Latin letter followed by U+4E00 gives Chinese. A text without any such character, or an empty
// one, falls back to the view's language.
Language CandidateContentView::sampleLanguage(const QString& text) const {
  if (!state_.usesMultilingualSampleFonts) return state_.language;
  for (const char32_t scalar : text.toStdU32String()) {
    if (inRange(scalar, 0x0F00, 0x0FFF)) return Language::bo;
    if (inRange(scalar, 0xFE70, 0xFEFF) || inRange(scalar, 0xFB50, 0xFDFF) ||
        inRange(scalar, 0x0600, 0x06FF) || inRange(scalar, 0x0750, 0x077F)) {
      return Language::ug;
    }
    if (inRange(scalar, 0x4E00, 0x9EFF)) return Language::zh;
  }
  return state_.language;
}

std::vector<CandidateTextLine> CandidateContentView::wordLines(const Cell& cell, double width) const {
  // The small tolerance keeps a box that was sized from this very width from breaking its text
  // through floating-point rounding.
  if (cell.wordWidth <= width + 0.01) return {cell.wordLine};
  return CandidateTextLine::broken(cell.wordText, width);
}

// A skin with bubbles sets a lower limit: a metric gap of 6 with a minimum of 10 gives 10, while a
// gap of 12 stays 12.
double CandidateContentView::itemGap() const {
  const auto& bubble = core::bubble(state_.skin);
  return std::max(state_.metrics.itemGap, bubble ? bubble->minItemGap : 0.0);
}

double CandidateContentView::verticalPad() const {
  const auto& bubble = core::bubble(state_.skin);
  return std::max(state_.metrics.vPadding, bubble ? bubble->minVerticalPadding : 0.0);
}

double CandidateContentView::lineAscent() const {
  if (state_.language == Language::bo) {
    const double size = state_.metrics.fontSize;
    return QFontMetricsF(FontProvider::systemFont(size)).ascent() + kTibetanDrop * size;
  }
  return QFontMetricsF(languageFont()).ascent();
}

double CandidateContentView::lineDescent() const {
  if (state_.language == Language::bo) {
    const double size = state_.metrics.fontSize;
    const QFontMetricsF metrics(FontProvider::systemFont(size));
    // What lineAscent() adds for Tibetan is taken off here, so the drop moves the baseline without
    // changing the line height. At size 20, 3 units pass from below the baseline to above it.
    return metrics.descent() + metrics.leading() - kTibetanDrop * size;
  }
  const QFontMetricsF metrics(languageFont());
  return metrics.descent() + metrics.leading();
}

double CandidateContentView::lineHeight() const { return lineAscent() + lineDescent(); }

double CandidateContentView::labelPart(const Cell& cell) const {
  return cell.indexWidth + (cell.indexWidth > 0 ? cell.indexGap : 0);
}

// Also the side of the square expand button when painting, so the reserve and the button stay
// equal. A label size of 11 gives 17.6, rounded up to 18.
double CandidateContentView::pageControlReserve() const {
  return std::ceil(state_.metrics.indexFontSize * 1.6);
}

}  // namespace tolv::app
