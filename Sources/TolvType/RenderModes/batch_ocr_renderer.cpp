#include "TolvType/RenderModes/batch_ocr_renderer.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QUuid>

#include "Platform/Files/file_writing.h"
#include "Platform/Scheduling/main_loop_wait.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Base/result.h"
#include "TolvType/Ocr/batch_ocr_documents.h"
#include "TolvType/Ocr/batch_ocr_job_file.h"
#include "TolvType/Ocr/batch_ocr_model.h"
#include "TolvType/Ocr/batch_ocr_view.h"
#include "TolvType/Panels/panel_chrome.h"
#include "TolvType/RenderModes/offscreen_host.h"

namespace tolv::app::BatchOcrRenderer {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Kind = BatchOcrPage::State::Kind;

constexpr QSize kWindowSize{900, 650};
constexpr QSize kPageSize{600, 780};
constexpr auto kWaitLimit = 4s;
constexpr std::string_view kRecognizedText = "ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ";

// What ends the mode early, as it is printed.
struct Stop {
  std::string description;
};
template <class T>
using Outcome = core::Result<T, Stop>;

struct Theme {
  const char* word;
  bool dark;
};
constexpr Theme kThemes[] = {{"light", false}, {"dark", true}};

// Stands in for recognition: answers the first request at once and holds
// every later one unanswered, so that its page stays in recognition. Main
// thread, where the model asks.
class FixtureRecognizer {
 public:
  void recognize(std::string /*jpeg*/, std::string /*language*/, core::AiTextCompletion completion) {
    if (++calls_ == 1) {
      completion(std::string(kRecognizedText));
      return;
    }
    held_.push_back(std::move(completion));
  }

 private:
  int calls_ = 0;
  std::vector<core::AiTextCompletion> held_;
};

bool anyLanguage(std::string_view) { return true; }

// A white page with three lines of text, the middle one traditional
// Mongolian.
QImage fixturePage() {
  QImage page(kPageSize, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  QFont font = painter.font();
  font.setPixelSize(25);
  painter.setFont(font);
  painter.setPen(Qt::black);
  // The text box lies 300 points above the page's bottom edge.
  const QRectF box(50, kPageSize.height() - 300 - 400, 500, 400);
  painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   QString::fromUtf8("DOCUMENT 01\n\nᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ\n\n2026.11.04"));
  return page;
}

// A PDF document of `pages` pages, each `picture` filling a page of its size
// in points.
bool writePicturePdf(const fs::path& file, const QImage& picture, int pages) {
  QPdfWriter writer(QString::fromStdString(file.string()));
  writer.setResolution(72);
  writer.setPageSize(QPageSize(QSizeF(picture.size()), QPageSize::Point));
  writer.setPageMargins(QMarginsF());
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  for (int page = 0; page < pages; ++page) {
    if (page > 0 && !writer.newPage()) return false;
    painter.drawImage(QRectF(QPointF(), QSizeF(picture.size())), picture);
  }
  return painter.end();
}

Outcome<void> writeFile(const fs::path& file, std::string_view bytes) {
  std::error_code error;
  if (!platform::writeFileAtomically(file, bytes, &error)) return Stop{error.message()};
  return {};
}

// The image as PNG; an image that cannot be encoded is left out.
Outcome<void> writePng(const QImage& image, const fs::path& file) {
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
  return writeFile(file, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

fs::path pictureFile(const fs::path& folder, std::string_view state, const Theme& theme) {
  return folder / ("batch-" + std::string(state) + "-" + theme.word + ".png");
}

// The window's content over the model, once its preview has loaded.
bool capture(BatchOcrModel& model, bool dark, const fs::path& file, std::ostream& out) {
  PanelChrome chrome(
      "membership.batchOcr", PanelSurface::card, [] {}, nullptr, new BatchOcrView(model, [] {}));
  return reportCutTexts(out, file.filename().string(),
                        captureInOffscreenWindow(chrome, kWindowSize, dark, file,
                                                 [&model] { return !model.previewLoading(); }));
}

// Imports `document` into the job folder and saves the job there, as the
// window leaves it.
Outcome<void> saveImportedJob(const fs::path& document, const fs::path& directory) {
  auto pages = BatchOcrDocuments::importFiles({document}, directory, 100);
  if (!pages) return Stop{pages.error().description()};
  return writeFile(directory / BatchOcrModel::kJobFileName, BatchOcrJobFile{"mvf", *pages}.encode());
}

// The job saved in `directory`, reopened for each appearance as the window
// reopens it, with the selected page's preview loaded; the preview is also
// written as preview-source.png.
Outcome<bool> renderSaved(const fs::path& directory, std::string_view state, const fs::path& folder,
                          std::ostream& out) {
  bool written = true;
  for (const auto& theme : kThemes) {
    BatchOcrModel model(directory, anyLanguage);
    if (model.selectedPage()) {
      model.loadPreview();
      (void)platform::waitOnMainLoop([&model] { return !model.previewLoading(); }, kWaitLimit);
      if (!model.previewError().empty()) return Stop{model.previewError()};
    }
    if (!model.preview().isNull()) {
      if (auto preview = writePng(model.preview(), folder / "preview-source.png"); !preview)
        return preview.takeError();
    }
    written &= capture(model, theme.dark, pictureFile(folder, state, theme), out);
  }
  return written;
}

// ["succeeded", "recognizing", "failed(<message>)", …]
std::string stateList(const std::vector<BatchOcrPage>& pages) {
  std::string list = "[";
  for (const auto& page : pages) {
    if (list.size() > 1) list += ", ";
    // The record's own spelling of its state.
    const auto state = page.toJson().at("state").begin();
    list += "\"" + state.key();
    if (page.state.kind == Kind::failed) list += "(" + page.state.message + ")";
    list += "\"";
  }
  return list + "]";
}

// A job of the document's three pages under way: the first recognised, the
// second held in recognition.
bool renderProgress(const fs::path& document, const fs::path& fixture, const fs::path& folder,
                    std::ostream& out) {
  FixtureRecognizer recognizer;
  BatchOcrModel model(
      fixture / "progress", anyLanguage, {},
      [&recognizer](std::string jpeg, std::string language, core::AiTextCompletion completion) {
        recognizer.recognize(std::move(jpeg), std::move(language), std::move(completion));
      });
  model.add({document});
  const bool imported = platform::waitOnMainLoop(
      [&model] { return !model.importing() && model.pages().size() == 3 && !model.previewLoading(); },
      kWaitLimit);
  if (!imported) {
    out << "进度样张导入未完成：" << model.pages().size() << " 页 " << model.error() << '\n';
    return false;
  }
  model.start();
  const bool underWay = platform::waitOnMainLoop(
      [&model] {
        const auto& pages = model.pages();
        return model.completed() == 1 && std::ranges::any_of(pages, [](const BatchOcrPage& page) {
                 return page.state.kind == Kind::recognizing;
               });
      },
      kWaitLimit);
  if (!underWay) {
    out << "进度样张未就绪：" << stateList(model.pages()) << ' ' << model.error() << '\n';
    return false;
  }
  bool written = true;
  for (const auto& theme : kThemes)
    written &= capture(model, theme.dark, pictureFile(folder, "progress", theme), out);
  return written;
}

// A job whose import of one file still runs. The import's report is held
// back from the model until both pictures are taken, so the model stays
// importing however quickly the copy ends.
bool renderImporting(const fs::path& fixture, const fs::path& folder, std::ostream& out) {
  const fs::path source = fixture / "Scan.png";
  if (!writePng(fixturePage(), source)) return false;
  platform::ManualScheduler heldReports;
  BatchOcrModel model(fixture / "importing", anyLanguage, {}, {}, &heldReports);
  model.add({source});
  if (!platform::waitOnMainLoop([&model] { return model.importing(); }, kWaitLimit)) return false;
  bool written = true;
  for (const auto& theme : kThemes)
    written &= capture(model, theme.dark, pictureFile(folder, "importing", theme), out);
  // Let the import end, so that the model goes with nothing in flight.
  (void)platform::waitOnMainLoop(
      [&] {
        heldReports.runPending();
        return !model.importing();
      },
      kWaitLimit);
  return written;
}

// Removes the fixture folder, whatever it holds, when the mode returns.
class FixtureFolder {
 public:
  explicit FixtureFolder(fs::path path) : path_(std::move(path)) {}
  ~FixtureFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  FixtureFolder(const FixtureFolder&) = delete;
  FixtureFolder& operator=(const FixtureFolder&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

Outcome<bool> render(const fs::path& folder, std::ostream& out) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return Stop{error.message()};
  const fs::path temporary = fs::temp_directory_path(error);
  if (error) return Stop{error.message()};
  const fs::path path =
      temporary / ("batch-ocr-preview-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
  fs::create_directories(path, error);
  if (error) return Stop{error.message()};
  const FixtureFolder fixture(path);

  const QImage page = fixturePage();
  const fs::path imported = fixture.path() / "文稿.pdf";
  const fs::path pages = fixture.path() / "Pages.pdf";
  if (!writePicturePdf(imported, page, 2) || !writePicturePdf(pages, page, 3)) return false;

  bool written = true;
  {
    auto empty = renderSaved(fixture.path() / "empty", "empty", folder, out);
    if (!empty) return empty.takeError();
    written &= *empty;
  }
  const fs::path prepared = fixture.path() / "prepared";
  if (auto saved = saveImportedJob(imported, prepared); !saved) return saved.takeError();
  auto reopened = renderSaved(prepared, "pages", folder, out);
  if (!reopened) return reopened.takeError();
  written &= *reopened;

  const bool progress = renderProgress(pages, fixture.path(), folder, out);
  const bool importing = renderImporting(fixture.path(), folder, out);
  return written && progress && importing;
}

}  // namespace

bool run(std::span<const std::string> args, std::ostream& out) {
  if (args.empty()) return false;
  auto rendered = render(fs::path(args.front()), out);
  if (!rendered) {
    out << rendered.error().description << '\n';
    return false;
  }
  return *rendered;
}

}  // namespace tolv::app::BatchOcrRenderer
