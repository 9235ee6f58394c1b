// Renders the batch recognition window's content with recognised text into
// PNG files for review:
//
//   tolv_render_batch_ocr OUTPUT_FOLDER
//
// writes a job of four pages, the second selected with its recognised text
// shown, in the light and the dark appearance (batch-ocr-light.png,
// batch-ocr-dark.png), and prints the size of each image; the program's
// --render-batch-ocr draws the window's other states. The job is made by the
// tool in a folder of its own under OUTPUT_FOLDER; nothing is recognised.
// Runs on any Qt platform, the offscreen one included; the bundle comes from
// TOLV_BUNDLE, from around the program or, run from the build tree, from that
// build (status 1 without one).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <nlohmann/json.hpp>

#include "Platform/Bundle/tool_output_folder.h"
#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/Ocr/batch_ocr_model.h"
#include "TolvType/Ocr/batch_ocr_view.h"
#include "TolvType/Ocr/batch_ocr_window.h"
#include "TolvType/RenderModes/offscreen_host.h"

namespace {

namespace fs = std::filesystem;
using namespace tolv::app;
using State = BatchOcrPage::State;

// A page picture: a white sheet with grey lines of "text".
bool writePicture(const fs::path& file) {
  QImage image(600, 800, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int line = 0; line < 12; ++line)
    painter.fillRect(60, 80 + line * 52, 360 + (line * 37) % 120, 18, QColor(90, 90, 90));
  painter.end();
  return image.save(QString::fromStdString(file.string()), "PNG");
}

// Saves a job of four pages over one picture in `directory`: done, done,
// failed and excluded.
bool writeJob(const fs::path& directory, const fs::path& picture) {
  struct Spec {
    const char* name;
    bool included;
    State state;
    const char* text;
  };
  const Spec specs[] = {
      {"invoice-2024.png", true, State::succeeded(), "Invoice 2024\nTotal: 1,280"},
      {"letter.png", true, State::succeeded(),
       "Dear reader,\nthe meeting moves to Friday at ten.\n\nRegards"},
      {"scan-blurred.png", true, State::failed("The page could not be read."), ""},
      {"cover.png", false, State::pending(), ""},
  };
  nlohmann::json pages = nlohmann::json::array();
  for (const auto& spec : specs) {
    BatchOcrPage page;
    page.id = BatchOcrPage::newId();
    page.requestId = BatchOcrPage::newId();
    page.source = picture;
    page.filename = spec.name;
    page.fileSha256 = std::string(64, '0');
    page.included = spec.included;
    page.state = spec.state;
    page.text = spec.text;
    pages.push_back(page.toJson());
  }
  fs::create_directories(directory);
  std::ofstream file(directory / "session.json");
  file << nlohmann::json{{"language", "mn_cyrl"}, {"pages", pages}}.dump();
  return static_cast<bool>(file);
}

// The window's content over the job in `directory`, with the second page's
// text shown, drawn as the window shows it.
bool render(const fs::path& file, const fs::path& directory, bool dark) {
  BatchOcrModel model(directory, [](std::string_view) { return true; });
  if (model.pages().size() > 1) model.setSelectedID(model.pages()[1].id);
  BatchOcrView view(model, [] {});
  view.setShowingResult(true);
  const QSize size(BatchOcrWindow::kWidth, BatchOcrWindow::kHeight);
  const auto failure =
      captureInOffscreenWindow(view, size, dark, file, [&model] { return !model.previewLoading(); });
  if (!reportCutTexts(std::cerr, file.filename().string(), failure)) return false;
  std::printf("%s\t%dx%d\n", file.filename().c_str(), size.width(), size.height());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto start = tolv::platform::startOutputFolderTool(argc, argv);
  if (const int* status = std::get_if<int>(&start)) return *status;
  const auto& folder = std::get<std::filesystem::path>(start);
  FontProvider::shared().registerBundledFonts();
  tolv::core::L10n::apply(tolv::core::UiLanguage::en);
  const fs::path fixture = folder / "batch-ocr-fixture";
  const fs::path picture = fixture / "page.png";
  fs::create_directories(fixture);
  if (!writePicture(picture) || !writeJob(fixture / "job", picture)) {
    std::fprintf(stderr, "cannot write the job into %s\n", fixture.c_str());
    return 1;
  }
  const bool written = render(folder / "batch-ocr-light.png", fixture / "job", false) &&
                       render(folder / "batch-ocr-dark.png", fixture / "job", true);
  if (!written) {
    std::fprintf(stderr, "cannot write the images into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
