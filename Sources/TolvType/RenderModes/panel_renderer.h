#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include <QSizeF>

#include "TolvCore/Base/candidate_skin.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Engine/candidate.h"
#include "TolvCore/Settings/settings_enumerations.h"

namespace tolv::app {

class CandidateChromeView;
class CandidateContentView;

// Draws the candidate window off screen with fixed sample data into PNG
// files, so that every language, skin, theme and state can be reviewed
// without typing. Reads no setting of the user: the content view's default
// metrics, the skins' own colours and the shipped fonts. Main thread only.
namespace PanelRenderer {

// One picture of the candidate window and the state it shows.
struct Picture {
  struct Page {
    int index = 0;
    int count = 1;
  };
  struct Hover {
    std::optional<int> index;
    bool expand = false;
  };

  core::Language language = core::Language::zh;
  bool dark = false;
  // The expanded grid instead of one page.
  bool expanded = false;
  core::CandidateSkin skin = core::CandidateSkin::paper;
  // None: the language's sample words, twelve of them for the grid.
  std::optional<std::vector<core::Candidate>> candidates{};
  core::CandidateSource source = core::CandidateSource::complete;
  Page page{};
  core::CandidateLayout layout = core::CandidateLayout::horizontal;
  std::optional<Hover> hover{};
  // None: the content's own width.
  std::optional<double> fixedWidth{};
  int selectedIndex = 0;
};

// The window of a picture, laid out and scrolled to its selected candidate
// but never shown on screen. `size` is the content's: the chrome adds the
// skin's surface inset on every side.
struct ComposedPanel {
  std::unique_ptr<CandidateChromeView> chrome;
  CandidateContentView* content = nullptr;  // owned by `chrome`
  QSizeF size;
};

// Three sample words per language; latin has none and shows "sample".
const std::map<core::Language, std::vector<std::string>>& samples();
// Five Chinese candidates of one pinyin, to be shown on several pages.
const std::vector<core::Candidate>& zhPagedSample();
// An inline calculation and two measure words after it.
const std::vector<core::Candidate>& calcSample();
// Engine candidates of `words`, their scores falling by 0.01 from 1.
std::vector<core::Candidate> candidatesFromWords(std::span<const std::string> words);

ComposedPanel compose(const Picture& picture);
// Writes `picture` to the PNG file `to` and gives the content's width and
// visible height; none when it could not be drawn or written, or when a text
// is cut, which it says on `out`.
std::optional<QSizeF> render(const Picture& picture, const std::filesystem::path& to, std::ostream& out);

// `--render-panel <folder> [language…]`: the fixed catalogue of pictures.
// True when every picture was written.
bool run(std::span<const std::string> args, std::ostream& out);
// `--render-candidate-fixture <file> <folder>`: three pictures for each input
// of a fixture file, its candidates mixed with English words and emoji as
// the input method shows them. True when every picture was written.
bool runFixture(std::span<const std::string> args, std::ostream& out);

}  // namespace PanelRenderer

}  // namespace tolv::app
