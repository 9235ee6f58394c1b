// The fixture mode of PanelRenderer: candidates as the input method shows
// them after mixing in English words and emoji, drawn as the bar and the
// expanded grid.
#include <algorithm>
#include <limits>
#include <system_error>

#include "Platform/Files/file_reading.h"
#include "TolvCore/Engine/zh_inline_mix.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"
#include "TolvType/CandidatePanel/candidate_panel.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/Panels/glyph_filter.h"
#include "TolvType/RenderModes/panel_fixture.h"
#include "TolvType/RenderModes/panel_renderer.h"

namespace tolv::app::PanelRenderer {
namespace {

// The width offered to the bar when its pages are measured, in points.
constexpr double kBarRoom = 900;
// The Chinese layout mode's factory default.
constexpr std::int64_t kLayoutMode = 0;

// One picture drawn for a fixture. `name` ends the file name, so the input "nihao" gives
// "nihao-strip.png", "nihao-expanded.png" and "nihao-tail.png"; `selectsLast` moves the selection
// to the end, to which compose then scrolls.
struct FixturePicture {
  const char* name;
  bool expanded;
  bool selectsLast;
};

constexpr FixturePicture kPictures[] = {
    {"strip", false, false},
    {"expanded", true, false},
    {"tail", true, true},
};

// The fixture's candidates after the engine's English and emoji plan, less
// the emoji the installed fonts cannot draw; none without a plan.
std::optional<std::vector<core::Candidate>> mixedCandidates(const Fixture& fixture) {
  // Filled side by side in the same order: the plan is made from the bare texts, then applied to
  // the full candidates.
  std::vector<core::Candidate> candidates;
  std::vector<std::string> words;
  for (const auto& word : fixture.candidates) {
    candidates.emplace_back(word.word, 1.0, word.consumed, std::nullopt, std::nullopt,
                            core::CandidateOrigin::engine(), std::nullopt, std::nullopt);
    words.push_back(word.word);
  }
  const auto plan = core::ZhInlineMix::plan(fixture.input, kLayoutMode, words, true, true);
  if (!plan) return std::nullopt;
  auto mixed = core::ZhInlineMix::apply(*plan, std::move(candidates));
  // Runs after the mix, when the emoji are in the list, and tests their origin first, so a word
  // from the engine stays whatever the fonts can draw.
  std::erase_if(mixed, [](const core::Candidate& candidate) {
    return candidate.origin == core::CandidateOrigin::emoji() &&
           !GlyphFilter::renderable(candidate.word, true);
  });
  return mixed;
}

// The width of the bar's first page and the pages of the whole list.
CandidateContentView::CollapsedLayout measureBar(const std::vector<core::Candidate>& candidates) {
  // This view serves the measurement alone and goes when the function returns; the pictures get
  // views of their own from compose.
  CandidateContentView view;
  view.setGeometry(0, 0, 0, 0);
  CandidatePanel::Presentation list;
  list.candidates = candidates;
  list.selectedIndex = 0;
  list.language = core::Language::zh;
  list.source = core::CandidateSource::complete;
  CandidatePanel::load(view, list, true);
  return view.collapsedLayout(kBarRoom, std::numeric_limits<double>::max(), 0);
}

// Measures the bar once and uses its width and page count for all the pictures of the fixture, so
// they match each other. The first failure ends the fixture, and pictures already written stay in
// the folder.
bool drawFixture(const Fixture& fixture, const std::filesystem::path& folder, std::ostream& out) {
  const auto mixed = mixedCandidates(fixture);
  if (!mixed) return false;
  const auto bar = measureBar(*mixed);
  for (const auto& each : kPictures) {
    // Both `max` calls cover an empty list, which still counts as one page with index 0 selected.
    // With five mixed candidates the tail picture selects index 4.
    Picture picture{.language = core::Language::zh,
                    .expanded = each.expanded,
                    .candidates = *mixed,
                    .page = {0, std::max(static_cast<int>(bar.pages.size()), 1)},
                    .fixedWidth = bar.width,
                    .selectedIndex = each.selectsLast ? std::max(static_cast<int>(mixed->size()) - 1, 0) : 0};
    // The strip holds the first page alone, since compose loads whatever list it is given. The
    // bounds are half open: 0 and 4 take the candidates 0 to 3. Without pages the list stays empty
    // but set, which keeps compose from putting the sample words in its place.
    if (!each.expanded) {
      picture.candidates->clear();
      if (!bar.pages.empty()) {
        const auto& first = bar.pages.front();
        picture.candidates->assign(mixed->begin() + first.lower, mixed->begin() + first.upper);
      }
    }
    const std::string file = fixture.input + "-" + each.name + ".png";
    const auto size = render(picture, folder / file, out);
    if (!size) return false;
    out << file << ": " << static_cast<long long>(size->width()) << " × "
        << static_cast<long long>(size->height()) << '\n';
  }
  return true;
}

}  // namespace

bool runFixture(std::span<const std::string> args, std::ostream& out) {
  if (args.size() != 2) return false;
  const auto text = platform::readFile(args[0]);
  if (!text) {
    out << "无法读取夹具文件 " << args[0] << '\n';
    return false;
  }
  auto fixtures = decodeFixtures(*text);
  if (!fixtures) {
    out << fixtures.error() << '\n';
    return false;
  }
  const std::filesystem::path folder(args[1]);
  std::error_code error;
  // An existing folder is no error, though the call then returns false; hence the test of `error`
  // and not of the result.
  std::filesystem::create_directories(folder, error);
  if (error) {
    out << "无法创建目录 " << folder.string() << ": " << error.message() << '\n';
    return false;
  }
  // Comes before the first fixture, because the emoji filter and the measured widths depend on the
  // fonts.
  FontProvider::shared().registerBundledFonts();
  // Stops at the first fixture that fails. An empty fixture list counts as success and draws
  // nothing.
  return std::ranges::all_of(*fixtures,
                             [&](const Fixture& fixture) { return drawFixture(fixture, folder, out); });
}

}  // namespace tolv::app::PanelRenderer
