/*
 * Builds candidate panels from Picture descriptions and saves them as PNG files. For one picture,
 * render calls compose, which loads the candidates into a content view, fits its size, wraps it in
 * a scroll view and the chrome and scrolls to the selection; render then captures the chrome and
 * reports cut texts. run draws the fixed catalogue this way, passing one Catalogue through
 * drawLanguages, drawSkins and drawStates to carry the folder, the stream and the success flag.
 * The folder, the keyboard layouts and the fonts must be in place before the first picture, and
 * run sets them up in that order.
 */
#include "TolvType/RenderModes/panel_renderer.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <system_error>

#include <QScrollBar>

#include "Platform/Bundle/bundle.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Base/tolv_edition.h"
#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/Catalogs/skin_colors.h"
#include "TolvCore/Session/key_layout_store.h"
#include "TolvType/CandidatePanel/candidate_canvas.h"
#include "TolvType/CandidatePanel/candidate_chrome_view.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"
#include "TolvType/CandidatePanel/candidate_panel.h"
#include "TolvType/CandidatePanel/candidate_panel_viewport.h"
#include "TolvType/CandidatePanel/candidate_scroll_view.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/RenderModes/render_output.h"
#include "TolvType/RenderModes/view_capture.h"

namespace tolv::app::PanelRenderer {
namespace {

using core::CandidateLayout;
using core::CandidateSkin;
using core::Language;
using Page = Picture::Page;

// Offered to the content when a picture has no fixed width. kMaxHeight limits the visible part,
// not the content, which scrolls when it is taller.
constexpr double kMaxWidth = 900;
constexpr double kMaxHeight = 900;
// Lower limits of the content's size, so that a panel with little or nothing in it still has an
// area to draw.
constexpr double kMinWidth = 48;
constexpr double kMinHeight = 24;
// File names are padded to this many characters, which lines up the sizes printed after them.
constexpr int kNameColumn = 30;
constexpr std::size_t kGridCount = 12;

// A skin together with a language, appearance and layout chosen for it, drawn by drawSkins after
// the uniform pictures of the skins.
struct Showcase {
  const char* file;
  Language language;
  CandidateSkin skin;
  bool dark;
  bool expanded;
  CandidateLayout layout;
  Page page;
};

// The last pair is the page index, from 0, and the page count: the collapsed entries show the
// first of two pages, the expanded ones a single page.
constexpr Showcase kShowcases[] = {
    {"skin_snowland_mvf.png",
     Language::mvf,
     CandidateSkin::snowland,
     false,
     false,
     CandidateLayout::horizontal,
     {0, 2}},
    {"skin_starry_dark_mvf.png",
     Language::mvf,
     CandidateSkin::starry,
     true,
     false,
     CandidateLayout::horizontal,
     {0, 2}},
    {"skin_grassland_column.png",
     Language::bo,
     CandidateSkin::grassland,
     false,
     false,
     CandidateLayout::vertical,
     {0, 2}},
    {"skin_tianshan_expanded.png",
     Language::bo,
     CandidateSkin::tianshan,
     false,
     true,
     CandidateLayout::horizontal,
     {0, 1}},
    {"skin_starry_dark_expanded.png",
     Language::bo,
     CandidateSkin::starry,
     true,
     true,
     CandidateLayout::horizontal,
     {0, 1}},
    {"skin_cloud_bubble_mvf.png",
     Language::mvf,
     CandidateSkin::cloudBubble,
     false,
     false,
     CandidateLayout::horizontal,
     {0, 2}},
    {"skin_mint_bubble_column.png",
     Language::bo,
     CandidateSkin::mintBubble,
     false,
     false,
     CandidateLayout::vertical,
     {0, 2}},
    {"skin_berry_bubble_dark_expanded.png",
     Language::ug,
     CandidateSkin::berryBubble,
     true,
     true,
     CandidateLayout::horizontal,
     {0, 1}},
};

// A picture in the vertical layout, which drawStates sets for all rows of the table.
struct Column {
  const char* file;
  Language language;
  bool dark;
  Page page;
};

// {1, 3} is the second of three pages.
constexpr Column kColumns[] = {
    {"candidates_zh_vertical.png", Language::zh, false, {1, 3}},
    {"candidates_zh_vertical_dark.png", Language::zh, true, {0, 1}},
    {"candidates_ug_vertical.png", Language::ug, false, {0, 2}},
};

core::Candidate engineCandidate(std::string word, double score, std::int64_t consumed,
                                std::optional<std::string> pinyin) {
  return core::Candidate(std::move(word), score, consumed, std::move(pinyin), std::nullopt,
                         core::CandidateOrigin::engine(), std::nullopt, std::nullopt);
}

// The words shown when a picture brings no candidates. A language without an entry in samples()
// falls back to the single word "sample".
std::vector<core::Candidate> sampleCandidates(Language language, bool expanded) {
  const auto& table = samples();
  const auto found = table.find(language);
  std::vector<std::string> words = found != table.end() ? found->second : std::vector<std::string>{"sample"};
  if (expanded) {
    // The loop needs this copy: inserting a vector's own range into itself is not allowed, as
    // growing it can move the elements being read.
    const auto once = words;
    while (words.size() < kGridCount) words.insert(words.end(), once.begin(), once.end());
    // Cuts what the last round added beyond the grid. Three words grow to 6, 9 and 12 and lose
    // nothing; five would grow to 15 and be cut to 12.
    words.resize(kGridCount);
  }
  return candidatesFromWords(words);
}

std::string_view scriptLabel(Language language) {
  if (language == Language::mvf) return "竖排";
  if (core::isRTL(language)) return "横排 RTL(右对齐)";
  return "横排 LTR";
}

const char* darkMark(bool dark) { return dark ? "(深色)" : ""; }

// The layouts the keyboard previews of the candidates read; none without
// the resource.
std::optional<std::filesystem::path> bundledLayouts() {
  // The error_code form answers false for a folder that cannot be examined, where the other form
  // could throw.
  const auto folder = platform::Bundle::main()->resource("layouts");
  std::error_code error;
  return std::filesystem::is_directory(folder, error) ? std::optional(folder) : std::nullopt;
}

// Draws the catalogue's pictures one after the other; a failure is printed
// and remembered, never the end.
class Catalogue {
 public:
  // Keeps a reference to `out`, so the stream must outlive the catalogue.
  Catalogue(std::filesystem::path folder, std::ostream& out) : folder_(std::move(folder)), out_(out) {}

  bool succeeded() const { return succeeded_; }

  // Draws `picture` into `file` and prints its line with `label`.
  void draw(const Picture& picture, const std::string& file, const std::string& label) {
    // render may already have named a cut text on the same stream; the failure line then follows
    // it.
    if (const auto size = render(picture, folder_ / file, out_)) {
      out_ << renderedLine(file, kNameColumn, *size, label) << '\n';
    } else {
      out_ << "✗ " << file << " 渲染失败\n";
      succeeded_ = false;
    }
  }
  // Draws `picture` into `file` without a line.
  void drawQuietly(const Picture& picture, const std::string& file) {
    if (!render(picture, folder_ / file, out_)) succeeded_ = false;
  }

 private:
  std::filesystem::path folder_;
  std::ostream& out_;
  bool succeeded_ = true;
};

void drawLanguages(Catalogue& catalogue, std::span<const Language> languages) {
  for (const auto language : languages) {
    const std::string stem = "candidates_" + std::string(core::languageCode(language));
    for (const bool dark : {false, true}) {
      catalogue.draw({.language = language, .dark = dark}, stem + (dark ? "_dark" : "_light") + ".png",
                     std::string(scriptLabel(language)));
    }
    catalogue.draw({.language = language, .expanded = true}, stem + "_expanded.png", "展开网格");
  }
}

void drawSkins(Catalogue& catalogue) {
  // Goes through the enumeration, so a new skin in allCases gets its light and dark pictures
  // without a change here. The table below has to be extended by hand.
  for (const auto skin : core::allCases<CandidateSkin>()) {
    for (const bool dark : {false, true}) {
      catalogue.draw({.language = Language::mnCyrl, .dark = dark, .skin = skin},
                     "skin_" + std::string(core::rawValue(skin)) + (dark ? "_dark" : "") + ".png",
                     "皮肤 " + std::string(core::chineseName(skin)) + darkMark(dark));
    }
  }
  for (const auto& showcase : kShowcases) {
    // The hover is on index 1 while the selection keeps its default 0, so both states appear in
    // one picture.
    catalogue.draw({.language = showcase.language,
                    .dark = showcase.dark,
                    .expanded = showcase.expanded,
                    .skin = showcase.skin,
                    .page = showcase.page,
                    .layout = showcase.layout,
                    .hover = Picture::Hover{1, false}},
                   showcase.file, std::string(core::chineseName(showcase.skin)));
  }
}

void drawStates(Catalogue& catalogue) {
  // The common base of the paged zh pictures: light, with the first of three pages. The variants
  // below change copies, so `paged` is still in this state when the hover picture is made from it.
  const Picture paged{.language = Language::zh, .candidates = zhPagedSample(), .page = {0, 3}};
  // Drawn for comparison with the input method's own panel, so it has no line.
  catalogue.drawQuietly(paged, "candidates-parity.png");
  for (const bool dark : {false, true}) {
    auto second = paged;
    second.dark = dark;
    second.page = {1, 3};
    catalogue.draw(second, dark ? "candidates_zh_paged_dark.png" : "candidates_zh_paged.png",
                   std::string("zh 第 2/3 页 + ▾") + darkMark(dark));
  }
  auto hovered = paged;
  hovered.hover = Picture::Hover{1, true};
  catalogue.draw(hovered, "candidates_zh_hover.png", "zh 悬停第 2 条 + ▾ 悬停");
  catalogue.draw(
      {.language = Language::zh, .candidates = calcSample(), .source = core::CandidateSource::calculate},
      "candidates_calc.png", "行内计算 = 3");
  catalogue.draw({.language = Language::mvf, .page = {0, 2}}, "candidates_mvf_paged.png",
                 "mvf 竖排第 1/2 页 + ▾");
  for (const auto& column : kColumns) {
    Picture picture{.language = column.language,
                    .dark = column.dark,
                    .page = column.page,
                    .layout = CandidateLayout::vertical};
    // The other columns leave `candidates` unset and get their language's sample words.
    if (column.language == Language::zh) picture.candidates = zhPagedSample();
    catalogue.draw(picture, column.file,
                   std::string(core::languageCode(column.language)) + " 竖列" + darkMark(column.dark));
  }
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference may be held. Latin is
// absent on purpose of the fallback in sampleCandidates.
const std::map<Language, std::vector<std::string>>& samples() {
  static const std::map<Language, std::vector<std::string>> table{
      {Language::bo, {"བཀྲ་ཤིས", "བདེ་ལེགས", "བསྒྲིགས"}},
      {Language::mvf, {"ᠰᠠᠢᠨ", "ᠮᠣᠩᠭᠣᠯ", "ᠦᠨᠳᠦᠪ"}},
      {Language::mnCyrl, {"сайн", "Монгол", "байна"}},
      {Language::ug, {"ئۇيغۇرچە", "ياخشىمۇسىز", "كىتاب"}},
      {Language::kkArab, {"قازاقشا", "سالەمەتسىز", "كىتاپ"}},
      {Language::zh, {"你好", "中国", "输入法"}},
  };
  return table;
}

const std::vector<core::Candidate>& zhPagedSample() {
  static const std::vector<core::Candidate> list{
      engineCandidate("输入法", 0.9, 8, "shu'ru'fa"), engineCandidate("输入", 0.8, 5, "shu'ru"),
      engineCandidate("书", 0.7, 3, "shu"),           engineCandidate("树", 0.6, 3, "shu"),
      engineCandidate("熟", 0.5, 3, "shu"),
  };
  return list;
}

// The first entry is built directly, because engineCandidate gives every candidate the engine
// origin and has no place for the "= 3" text.
const std::vector<core::Candidate>& calcSample() {
  static const std::vector<core::Candidate> list{
      core::Candidate("3", 3.0, -1, std::nullopt, std::nullopt, core::CandidateOrigin::calculation(), "= 3",
                      std::nullopt),
      engineCandidate("元", 0.8, -1, std::nullopt),
      engineCandidate("个", 0.7, -1, std::nullopt),
  };
  return list;
}

// The falling scores agree with the order of the words: three words get 1, 0.99 and 0.98.
std::vector<core::Candidate> candidatesFromWords(std::span<const std::string> words) {
  std::vector<core::Candidate> list;
  list.reserve(words.size());
  for (std::size_t i = 0; i < words.size(); ++i)
    list.push_back(engineCandidate(words[i], 1 - 0.01 * static_cast<double>(i), -1, std::nullopt));
  return list;
}

// Works in a fixed order: style and candidates go into the content first, its size is asked next,
// the scroll view and chrome are built around that size, and scrolling comes last, once the chrome
// has been laid out.
ComposedPanel compose(const Picture& picture) {
  const auto palette =
      ZaRI::appearancePalette(picture.dark ? core::AppearanceMode::dark : core::AppearanceMode::light);
  // Held by a raw pointer because it passes to the scroll view below, and with that to the chrome.
  // Deleting the returned chrome ends `content` too.
  auto* content = new CandidateContentView;
  // A placeholder, replaced as soon as the fitted size is known.
  content->setGeometry(0, 0, 10, 10);
  content->setPalette(palette);
  // The content paints its own surface, translucent where the skin is.
  content->setAutoFillBackground(false);
  auto& state = content->state();
  state.skin = picture.skin;
  state.layout = picture.layout;

  CandidatePanel::Presentation list;
  // Only an unset list brings in the samples; a list that is set but empty is shown empty.
  list.candidates =
      picture.candidates ? *picture.candidates : sampleCandidates(picture.language, picture.expanded);
  list.selectedIndex = picture.selectedIndex;
  list.language = picture.language;
  list.source = picture.source;
  list.mode = core::CommitMode::intercept;
  list.expanded = picture.expanded;
  list.pageIndex = picture.page.index;
  list.pageCount = picture.page.count;
  CandidatePanel::load(*content, list, true);
  // No pointer moves over an off-screen panel, so the hover is written straight into the view's
  // state, and update() asks for the repaint.
  if (picture.hover) {
    state.hoverIndex = picture.hover->index;
    state.hoverExpand = picture.hover->expand;
    content->update();
  }

  // Widgets take whole points.
  const QSizeF fit = content->fittingSize(picture.fixedWidth.value_or(kMaxWidth));
  // Rounded up, because the int casts below would drop a fraction: 300.2 becomes 301. A fixed
  // width takes the place of the fitted one, yet the lower limit holds for both, so 30 becomes 48.
  const double width = std::ceil(std::max(picture.fixedWidth.value_or(fit.width()), kMinWidth));
  const double height = std::ceil(std::max(fit.height(), kMinHeight));
  content->setGeometry(0, 0, static_cast<int>(width), static_cast<int>(height));
  // The part of the content that is seen at once. The chrome is sized from it and not from
  // `height`, which leaves the rest of a tall grid to scrolling.
  const double visible = std::ceil(content->viewportSize(width, kMaxHeight).height());

  auto* scrollView = new CandidateScrollView;
  scrollView->collapsed = !picture.expanded;
  // Decided from the two heights just computed, so the bar is there exactly when the content is
  // taller than its visible part.
  scrollView->setVerticalScrollBarPolicy(height > visible ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  scrollView->setWidget(content);

  auto chrome = std::make_unique<CandidateChromeView>(scrollView);
  chrome->setPalette(palette);
  chrome->setRadius(state.metrics.cornerRadius);
  chrome->setColors(core::colors(picture.skin, picture.dark));
  // The inset surrounds the content on all sides and so counts twice: with an inset of 8, a width
  // of 300 gives a chrome of 316.
  const double inset = core::surface().inset;
  chrome->resize(qRound(width + 2 * inset), qRound(visible + 2 * inset));
  // Laid out as a shown window would be, without ever reaching the screen.
  chrome->setAttribute(Qt::WA_DontShowOnScreen);
  // Must come before the scrolling below. Showing the window makes Qt lay it out, which gives the
  // scroll bar its range, and setValue clamps to that range.
  chrome->show();

  const auto frames = content->candidateFrames();
  // An index outside the list, such as 0 in an empty one, leaves the panel at its first position.
  if (picture.selectedIndex >= 0 && picture.selectedIndex < static_cast<int>(frames.size())) {
    const double pad = state.metrics.vPadding;
    // Scroll values grow downward from the top, so the frame is flipped by the content's height
    // before it is compared with them. The padding is added above and below: a frame 30 high with
    // a padding of 6 asks for 42, which keeps the row off the edge.
    const QRectF wanted = CandidateCanvas::flipped(
        frames[static_cast<std::size_t>(picture.selectedIndex)].adjusted(0, -pad, 0, pad), content->height());
    auto* bar = scrollView->verticalScrollBar();
    // Works from the bar's present value and the visible height, so it has to follow the final
    // layout.
    bar->setValue(CandidatePanelViewport::revealingValue(wanted, bar->value(), visible));
  }
  return {std::move(chrome), content, QSizeF(width, visible)};
}

// The composed window lives only for this call, and the size is copied out before it goes. A false
// result from reportCutTexts withholds the size, which is how callers learn of a failure.
std::optional<QSizeF> render(const Picture& picture, const std::filesystem::path& to, std::ostream& out) {
  const auto panel = compose(picture);
  if (!reportCutTexts(out, to.filename().string(), writeViewImage(*panel.chrome, to))) return std::nullopt;
  return panel.size;
}

bool run(std::span<const std::string> args, std::ostream& out) {
  if (args.empty()) {
    out << "用法: TolvType --render-panel <输出目录> [lang…]\n";
    return false;
  }
  // Named in the closing line as a full path, wherever the mode was started.
  std::error_code error;
  auto folder = std::filesystem::absolute(args.front(), error);
  // If no full path can be formed, the folder is used as it was typed.
  if (error) folder = args.front();
  prepareRenderFolder(folder);
  // Set on the shared store, so it holds for the rest of the process and not just for one picture.
  core::KeyLayoutStore::shared().layoutsDirectory = bundledLayouts();
  FontProvider::shared().registerBundledFonts();

  std::vector<Language> languages;
  // With the folder alone, all languages of the current edition are drawn; codes after it replace
  // that list.
  if (args.size() == 1) {
    const auto offered = core::TolvEdition::current().languages();
    languages.assign(offered.begin(), offered.end());
  }
  // Unknown codes are passed over without a message, so one good code beside a misspelt one still
  // draws. Only when none is left does the mode give up.
  for (const auto& code : args.subspan(1)) {
    if (const auto language = core::languageFrom(code)) languages.push_back(*language);
  }
  if (languages.empty()) {
    out << "✗ 没有可识别的语种码\n";
    return false;
  }

  Catalogue catalogue(folder, out);
  // The language list steers this call alone; the skins and states are drawn in full whatever
  // codes were given.
  drawLanguages(catalogue, languages);
  drawSkins(catalogue);
  drawStates(catalogue);
  printRenderFolder(out, folder);
  // Read after all groups have run, so one failed picture turns the result false without holding
  // back the others.
  return catalogue.succeeded();
}

}  // namespace tolv::app::PanelRenderer
