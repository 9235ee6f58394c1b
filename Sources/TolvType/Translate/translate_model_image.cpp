// The image side of the translation model: screenshots, opened, pasted and
// dropped pictures recognised in the source language, whose text becomes
// the input.
#include <system_error>
#include <utility>

#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>
#include <QUuid>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/folders.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/Text/vurel_mongolian_converter.h"
#include "TolvType/Kit/recognition_jpeg.h"
#include "TolvType/Translate/translate_model.h"

namespace tolv::app {
namespace {

// A missing or undecodable file gives a null image rather than an error, so callers test isNull().
QImage imageAt(const std::filesystem::path& file) { return QImage(QString::fromStdString(file.string())); }

// Judged by the file's content, not its name: a PNG saved as "notes.txt" passes, while plain text
// named "a.png" does not.
bool isImageFile(const QString& path) {
  return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent).name().startsWith("image/");
}

}  // namespace

void TranslateModel::captureScreenshot() {
  const auto folder = platform::Folders::temporary();
  // The UUID keeps overlapping captures from overwriting or deleting one another's file. Without a
  // temporary folder the path stays empty, and `folder &&` below keeps the capture from being
  // started with it.
  const auto file =
      folder ? *folder / ("tolvtype-translate-" +
                          QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() + ".png")
             : std::filesystem::path();
  // The callback holds a weak reference to life_, so a capture that ends after the model is gone
  // finds nothing to lock and just cleans up.
  const bool started =
      folder && platform::ScreenCapture::run(captureCommand_, file,
                                             [life = std::weak_ptr<TranslateModel*>(life_), file] {
                                               // The tool's exit status says nothing: a cancelled capture
                                               // simply leaves no file.
                                               if (const auto model = life.lock()) {
                                                 if (const auto image = imageAt(file); !image.isNull())
                                                   (*model)->recognize(image);
                                               }
                                               // Outside the model check, so the picture is deleted
                                               // even when the model is gone. The error_code form
                                               // does not throw on a filesystem error, and a
                                               // cancelled capture's absent file is not an error to
                                               // it.
                                               std::error_code ignored;
                                               std::filesystem::remove(file, ignored);
                                             });
  if (started) return;
  status_ = core::L10n::t("ocr.captureFailed");
  Q_EMIT changed();
}

void TranslateModel::openImageFile() {
  const auto chosen = QFileDialog::getOpenFileName(
      nullptr, {}, {}, QStringLiteral("Images (*.png *.jpg *.jpeg *.tif *.tiff *.bmp *.gif *.heic);;* (*)"));
  if (chosen.isEmpty()) return;
  // The last filter admits any file, so decoding is the real test; a file that fails it leaves the
  // model as it was.
  if (const auto image = QImage(chosen); !image.isNull()) recognize(image);
}

// Picture data on the clipboard comes first, then copied files. The status message is reached when
// neither gives a decodable image.
void TranslateModel::pasteImage() {
  const auto* pasted = QGuiApplication::clipboard()->mimeData();
  if (pasted != nullptr && pasted->hasImage()) {
    if (const auto image = qvariant_cast<QImage>(pasted->imageData()); !image.isNull())
      return recognize(image);
  }
  if (pasted != nullptr) {
    // The first local image file decides: with a web link, a text file, a.png and b.png, just
    // a.png is tried, and if it does not decode the loop still ends.
    for (const auto& url : pasted->urls()) {
      if (!url.isLocalFile() || !isImageFile(url.toLocalFile())) continue;
      if (const auto image = QImage(url.toLocalFile()); !image.isNull()) return recognize(image);
      break;
    }
  }
  status_ = core::L10n::t("translate.image.noneInClipboard");
  Q_EMIT changed();
}

// True means the drop was of a kind taken here, not that recognition began: a dropped file that
// does not decode also returns true. The path or image is captured by value, so the work handed to
// `back` does not depend on `drop`.
bool TranslateModel::handleDrop(const QMimeData& drop) {
  const auto back = returner();
  if (drop.hasUrls()) {
    const auto url = drop.urls().front();
    // Lower-casing lets "Report.PDF" match too. PDFs go to openPdf(), which splits them into
    // pages, instead of being read as one picture.
    if (QFileInfo(url.path()).suffix().toLower() == "pdf") {
      if (url.isLocalFile())
        back([file = std::filesystem::path(url.toLocalFile().toStdString())](TranslateModel& model) {
          model.openPdf(file);
        });
      return true;
    }
    const auto image = url.isLocalFile() ? QImage(url.toLocalFile()) : QImage();
    if (!image.isNull()) back([image](TranslateModel& model) { model.recognize(image); });
    return true;
  }
  if (drop.hasImage()) {
    const auto image = qvariant_cast<QImage>(drop.imageData());
    if (!image.isNull()) back([image](TranslateModel& model) { model.recognize(image); });
    return true;
  }
  return false;
}

// Every check that can refuse the picture comes before closePdf(), so a refused one leaves an open
// document and the image shown before in place.
void TranslateModel::recognize(const QImage& image) {
  refreshAccountState();
  if (accountUnsettled()) return;
  auto jpeg = recognitionJpeg(image);
  if (!jpeg) {
    status_ = core::L10n::t("ocr.unreadable");
    Q_EMIT changed();
    return;
  }
  // Fixed here and carried through the callback, so the text is normalised and translated as the
  // language it was recognised in, even if the choice changes meanwhile.
  auto lang = concreteSourceLang();
  if (settings_->get(core::SettingsKey::offlineMode)) {
    status_ = core::L10n::t("offline.blocked");
    Q_EMIT changed();
    return;
  }
  closePdf();
  image_ = image;
  setMode(Mode::image);
  recognizing_ = true;
  status_ = core::L10n::t("status.recognizing");
  Q_EMIT changed();
  ocrService(
      std::move(*jpeg), lang,
      [back = returner(), lang](core::Result<std::string, core::AiError> result, core::AiSource) mutable {
        // `mutable` lets the captured language and result be moved onward instead of copied.
        back([lang = std::move(lang), result = std::move(result)](TranslateModel& model) mutable {
          model.recognizing_ = false;
          if (!result) {
            model.status_ = result.error().message;
            model.errorAction_ = result.error().action();
            Q_EMIT model.changed();
            return;
          }
          model.translateRecognized(
              core::VurelMongolianConverter::normalizeUpstream(*result, lang, *platform::Bundle::main()),
              lang);
        });
      });
}

}  // namespace tolv::app
