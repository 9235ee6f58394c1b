// Renders a fixture of candidate pages in every skin, in the light and the
// dark appearance, as the one-line bar, the vertical list, the expanded grid
// and traditional Mongolian columns, into PNG files for review:
//
//   tolv_render_candidates OUTPUT_FOLDER
//
// writes OUTPUT_FOLDER/<skin>-<appearance>-<arrangement>.png and prints one
// JSON document: for each image its file, skin, appearance, arrangement,
// language, size, the pages the fixture list is cut into, the page shown and
// the frames of its candidates as [x, y, width, height] in the view's
// coordinates (y up, in points). A right-to-left bar of Uyghur candidates
// comes with each skin too. The collapsed pages are measured for a room of
// 600 × 600 points, the expanded grid is 420 points wide. Exits with 1 when
// an image cannot be written or no bundle is found. Runs on any Qt platform, the offscreen one
// included; the bundle comes from TOLV_BUNDLE or beside the program.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Platform/Bundle/tool_output_folder.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvType/CandidatePanel/candidate_chrome_view.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"
#include "TolvType/CandidatePanel/candidate_panel.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/RenderModes/panel_renderer.h"
#include "TolvType/RenderModes/view_capture.h"
#include "TolvType/tools/candidate_fixture.h"

namespace {

using namespace tolv;
using core::Language;

constexpr QSizeF kRoom(600, 600);
constexpr double kGridWidth = 420;

struct Arrangement {
  const char* name;
  Language language;
  core::CandidateLayout layout;
  bool expanded;
};

constexpr Arrangement kArrangements[] = {
    {"bar", Language::zh, core::CandidateLayout::horizontal, false},
    {"list", Language::zh, core::CandidateLayout::vertical, false},
    {"grid", Language::zh, core::CandidateLayout::horizontal, true},
    {"columns", Language::mvf, core::CandidateLayout::horizontal, false},
    {"rtl-bar", Language::ug, core::CandidateLayout::horizontal, false},
};

QJsonArray json(const QRectF& rect) {
  const auto round = [](double value) { return std::round(value * 100) / 100; };
  return {round(rect.x()), round(rect.y()), round(rect.width()), round(rect.height())};
}

// Lays the fixture out as the panel would for its first page (or the whole
// list, expanded) and writes the picture; returns its record.
std::optional<QJsonObject> render(const std::filesystem::path& folder, core::CandidateSkin skin, bool dark,
                                  const Arrangement& arrangement) {
  const auto list = app::fixture::listFor(arrangement.language);
  app::CandidatePanel::PagePlan plan;
  plan.room = kRoom;
  plan.language = arrangement.language;
  plan.skin = skin;
  plan.layout = arrangement.layout;
  plan.hasMore = arrangement.expanded;
  app::CandidateContentView measuring;
  const auto pages = plan.measure(list, core::CandidateSource::complete, measuring);

  const auto shown =
      arrangement.expanded ? core::IndexRange{0, static_cast<int>(list.size())} : pages.front();
  const auto panel = app::PanelRenderer::compose({
      .language = arrangement.language,
      .dark = dark,
      .expanded = arrangement.expanded,
      .skin = skin,
      .candidates = std::vector<core::Candidate>(list.begin() + shown.lower, list.begin() + shown.upper),
      .page = {0, static_cast<int>(pages.size())},
      .layout = arrangement.layout,
      .fixedWidth = arrangement.expanded ? kGridWidth : std::ceil(*plan.width),
  });

  const std::string name =
      std::string(core::rawValue(skin)) + "-" + (dark ? "dark" : "light") + "-" + arrangement.name + ".png";
  if (!app::captureView(*panel.chrome, folder / name, std::cerr)) return std::nullopt;
  QJsonArray pageList;
  for (const auto& page : pages) pageList.append(QJsonArray{page.lower, page.upper});
  QJsonArray frames;
  for (const auto& frame : panel.content->candidateFrames()) frames.append(json(frame));
  return QJsonObject{
      {"file", QString::fromStdString(name)},
      {"skin", QString::fromStdString(std::string(core::rawValue(skin)))},
      {"appearance", dark ? "dark" : "light"},
      {"arrangement", arrangement.name},
      {"language", QString::fromStdString(std::string(core::languageCode(arrangement.language)))},
      {"size", QJsonArray{panel.chrome->width(), panel.chrome->height()}},
      {"view", QJsonArray{panel.content->width(), panel.content->height()}},
      {"pages", pageList},
      {"shown", QJsonArray{shown.lower, shown.upper}},
      {"frames", frames},
  };
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto start = tolv::platform::startOutputFolderTool(argc, argv);
  if (const int* status = std::get_if<int>(&start)) return *status;
  const auto& folder = std::get<std::filesystem::path>(start);
  app::FontProvider::shared().registerBundledFonts();
  QJsonArray renders;
  int status = 0;
  for (const auto skin : core::allCases<core::CandidateSkin>()) {
    for (const bool dark : {false, true}) {
      for (const auto& arrangement : kArrangements) {
        if (auto record = render(folder, skin, dark, arrangement)) {
          renders.append(*record);
        } else {
          status = 1;
        }
      }
    }
  }
  std::printf("%s", QJsonDocument(QJsonObject{{"renders", renders}}).toJson().constData());
  return status;
}
