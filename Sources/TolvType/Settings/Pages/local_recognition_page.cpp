/*
 * Builds the offline page and runs its screen recognition. Files from the drop zone or the dialog
 * meet in openBatchFiles(). A capture goes from startScreenshotCapture() to captured(), then to
 * the recogniser, and its reply returns to the page through the main scheduler. These steps share
 * one Capture value, which is changed through update(); the capture card follows it and is built
 * again from it. Each path that ends a capture has to clear its capturing flag, since a new one
 * can't start while it is set.
 */
#include "TolvType/Settings/Pages/local_recognition_page.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/folders.h"
#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Ai/ai_provider.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Base/tolv_edition.h"
#include "TolvCore/Offline/offline_paths.h"
#include "TolvCore/Offline/sdk_lang_map.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/Text/vurel_mongolian_converter.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/recognition_jpeg.h"
#include "TolvType/Kit/system_clipboard.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_card.h"
#include "TolvType/Kit/we_group_label.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_spinner.h"
#include "TolvType/Kit/we_switch.h"
#include "TolvType/Kit/we_symbol.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Settings/Pages/offline_ai_rows.h"
#include "TolvType/Settings/Pages/offline_model_manager.h"
#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Settings/other_windows.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {
namespace {

namespace fs = std::filesystem;
using Key = core::SettingsKey;

const QColor kFailure(255, 59, 48);

// The offline languages over the default store when the program hands in no
// status of its own.
OfflineModelManager& defaultStoreModels() {
  // Made on the first call and kept until the program ends, so the page can hold a plain pointer
  // to it.
  static OfflineModelManager manager(
      {.paths = core::OfflinePaths::defaultPaths(), .settings = core::ImeSettings::shared()});
  return manager;
}

// The display name of an input-language code, or the code itself.
QString languageName(std::string_view code) {
  const auto language = core::languageFrom(code);
  // An unknown code is shown as it stands, which keeps a dropdown entry from being blank.
  return QString::fromStdString(language ? core::displayName(*language) : std::string(code));
}

QFont uiText(qreal size) { return ZaRI::uiFont(size, QFont::Normal); }

// The card's drop area: takes file drops, outlined by a dashed border that
// turns to the accent while files are dragged over it.
class DropZone final : public QWidget {
 public:
  DropZone(OfflineAiPage& page, std::function<void()> choose) : page_(page) {
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    symbol_ = new WeSymbol("doc.badge.plus", 24, &ZaRI::ShellPalette::textSecondary);
    column->addWidget(symbol_, 0, Qt::AlignHCenter);
    column->addWidget(
        new WeText(localized("offline.files.drop"), uiText(13), &ZaRI::ShellPalette::textPrimary), 0,
        Qt::AlignHCenter);
    auto* button = new WeButton(localized("batchOcr.choose"), WeButtonStyle{});
    // The caller's function is the click handler itself, so the zone needs no knowledge of the
    // file dialog.
    connect(button, &WeButton::clicked, this, std::move(choose));
    column->addWidget(button, 0, Qt::AlignHCenter);
  }

  bool targeted() const { return targeted_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto palette = kitPalette();
    QPen pen(resolved(targeted_ ? palette.accent : palette.buttonBorder, *this), 1.5);
    // Qt measures dashes in pen widths, so dividing by 1.5 gives dashes of 5 points and gaps of 4.
    // A change of the pen's width needs the divisor changed as well.
    pen.setDashPattern({5 / 1.5, 4 / 1.5});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(8, 8, -8, -8), 10, 10);
  }

  void dragEnterEvent(QDragEnterEvent* event) override {
    // Only the presence of URLs is tested here, so a web link also lights up the zone;
    // handleDrop() sorts out the local files later.
    if (!event->mimeData()->hasUrls()) return event->ignore();
    setTargeted(true);
    // Qt sends the later move and drop events only to a widget that has accepted the drag on
    // entry.
    event->acceptProposedAction();
  }

  void dragLeaveEvent(QDragLeaveEvent*) override { setTargeted(false); }

  void dropEvent(QDropEvent* event) override {
    // A drop isn't followed by a leave event, so the highlight has to be cleared here too.
    setTargeted(false);
    // The action is accepted only if at least one local file was taken from the drop.
    if (page_.handleDrop(*event->mimeData())) event->acceptProposedAction();
  }

 private:
  void setTargeted(bool targeted) {
    targeted_ = targeted;
    // The symbol keeps its own ink and is told the new one, while the border reads the flag when
    // update() leads to a paint.
    symbol_->setInk(targeted ? &ZaRI::ShellPalette::accent : &ZaRI::ShellPalette::textSecondary);
    update();
  }

  OfflineAiPage& page_;
  WeSymbol* symbol_;
  bool targeted_ = false;
};

// The recognised text's background: the chip colour in a rounded rectangle.
class ChipBackground final : public QWidget {
 public:
  explicit ChipBackground(QWidget* content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    // Aligned to the top leading corner, the text keeps its own size instead of being stretched
    // over the chip.
    layout->addWidget(content, 0, Qt::AlignLeading | Qt::AlignTop);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolved(kitPalette().chipBG, *this));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
  }
};

}  // namespace

OfflineAiPage::OfflineAiPage(SettingsModel& model, QWidget* parent)
    : OfflineAiPage(model, Services{}, parent) {}

OfflineAiPage::OfflineAiPage(SettingsModel& model, Services services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)) {
  // From here to the manager, only services the caller left empty are filled in, so a caller can
  // replace one and keep the rest. This must come before the controls are built, because they call
  // these functions.
  if (!services_.modelInstalled) {
    services_.modelInstalled = [](std::string_view language) {
      const auto model = core::SdkLangMap::ocrModel(language);
      // A language without a recognition model counts as not installed, and the pointer-like
      // result is tested before it is used.
      return model && core::OfflinePaths::defaultPaths().isPlainReady(core::OfflineFeature::ocr, *model);
    };
  }
  if (!services_.copy) {
    services_.copy = [](const std::string& text) { copyTextToClipboard(text); };
  }
  if (services_.captureCommand.empty()) services_.captureCommand = platform::ScreenCapture::systemCommand();
  if (!services_.batchFiles.openInBatch) {
    services_.batchFiles.openInBatch = [](std::vector<fs::path> files) {
      // The window's function is looked up when files arrive, not when the page is made, so it may
      // be set later. While it is empty the files go nowhere.
      if (const auto& add = OtherWindows::process().addToBatchRecognition) add(std::move(files));
    };
  }
  // The caller's manager comes first, then the program's, then the one over the default store.
  // After these two lines the pointer is set, and offlineLanguagesCard() relies on that.
  if (!services_.manager) services_.manager = OtherWindows::process().offlineModels;
  if (!services_.manager) services_.manager = &defaultStoreModels();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* page = new WePage(localized("nav.offlineAi"));
  layout->addWidget(page);

  page->add(cardOf({new DropZone(*this, [this] { pickBatchFiles(); })}));
  page->add(captureCard());

  page->add(new WeGroupLabel(localized("offline.local.settings")));
  const QString useLocal = localized("offlineAi.useLocal");
  // Stays null when no language can be downloaded, and the card below then gets a null entry in
  // its place.
  QWidget* languageRow = nullptr;
  if (!core::SdkLangMap::downloadableLanguages().empty()) {
    std::vector<std::pair<std::string, QString>> options;
    // The choices are the installed languages or, while there are none, all the downloadable ones.
    for (const auto& code : offeredCaptureLanguages()) options.emplace_back(code, languageName(code));
    const QString title = localized("offline.capture.language");
    languageRow =
        new WeRow(title, {},
                  new WeDropdown<std::string>(
                      title, std::move(options),
                      WeBinding<std::string>([this] { return effectiveCaptureLanguage(); },
                                             [this](const std::string& code) { setCaptureLanguage(code); },
                                             [this](QObject* context, std::function<void()> onChange) {
                                               // The dropdown subscribes to the capture state,
                                               // because the language lives there and not in the
                                               // model's settings.
                                               capture_->observe(context, std::move(onChange));
                                             })));
  }
  // Both optional rows are passed as null when they don't apply: the language row without
  // downloadable languages, the dialect row where the edition lacks Tibetan.
  page->add(
      cardOf({new WeRow(useLocal, {}, new WeSwitch(useLocal, model.binding(Key::offlineAiEnabled))),
              languageRow, core::TolvEdition::current().offers("bo") ? offlineDialectRow(model) : nullptr}));
  page->add(new WeGroupLabel(localized("offlineAi.languages.group")));
  page->add(offlineLanguagesCard(model, *services_.manager));
  endPage(*page);
}

std::vector<std::string> OfflineAiPage::localCaptureLanguages() const {
  std::vector<std::string> local;
  // Asks about each language at every call, so a model that was installed or removed in the
  // meantime is taken into account. The order is that of the downloadable list.
  for (const auto code : core::SdkLangMap::downloadableLanguages())
    if (services_.modelInstalled(code)) local.emplace_back(code);
  return local;
}

std::vector<std::string> OfflineAiPage::offeredCaptureLanguages() const {
  auto offered = localCaptureLanguages();
  // Once one model is installed, languages without a model are no longer offered.
  if (!offered.empty()) return offered;
  for (const auto code : core::SdkLangMap::downloadableLanguages()) offered.emplace_back(code);
  return offered;
}

std::string OfflineAiPage::effectiveCaptureLanguage() const {
  const auto offered = offeredCaptureLanguages();
  const auto& picked = capture_->value().language;
  // The picked language counts only while it is offered. With "bo" picked and only "ug" installed
  // the result is "ug", but the pick stays stored and applies again once "bo" is installed.
  if (std::ranges::find(offered, picked) != offered.end()) return picked;
  // With nothing on offer there is no first entry to take, so a fixed code keeps the result from
  // being empty.
  return offered.empty() ? std::string("mvf") : offered.front();
}

void OfflineAiPage::setCaptureLanguage(std::string language) {
  update([&language](Capture& capture) { capture.language = std::move(language); });
}

void OfflineAiPage::update(const std::function<void(Capture&)>& change) {
  // The change is made on a copy and handed over as one whole, so several fields altered in one
  // call are set together.
  Capture next = capture_->value();
  change(next);
  capture_->set(std::move(next));
}

void OfflineAiPage::pickBatchFiles() {
  QStringList patterns;
  for (const auto extension : BatchFilesOpener::kSupportedFileExtensions)
    patterns << QStringLiteral("*.") + QString::fromUtf8(extension.data(), qsizetype(extension.size()));
  auto* dialog = new QFileDialog(window(), {}, {},
                                 QStringLiteral("Images and PDF (%1)").arg(patterns.join(QLatin1Char(' '))));
  dialog->setFileMode(QFileDialog::ExistingFiles);
  dialog->setLabelText(QFileDialog::Accept, localized("common.add"));
  dialog->setWindowTitle(localized("batchOcr.chooseImages"));
  // The dialog deletes itself when it closes, whether or not files were chosen, so no pointer to
  // it is kept.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // With the page as the receiver, the connection ends with the page and the handler can't run on
  // a deleted one.
  connect(dialog, &QFileDialog::filesSelected, this, [this](const QStringList& chosen) {
    std::vector<fs::path> files;
    for (const auto& file : chosen) files.emplace_back(file.toStdString());
    openBatchFiles(files);
  });
  // open() returns at once and leaves the page running; the choice arrives later through the
  // signal above.
  dialog->open();
}

bool OfflineAiPage::handleDrop(const QMimeData& drop) {
  std::vector<fs::path> files;
  // Two files dropped together with a web link give two paths, and a link on its own gives none.
  for (const auto& url : drop.urls())
    if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
  // False tells the drop zone that nothing was taken, so the drop isn't accepted.
  if (files.empty()) return false;
  openBatchFiles(files);
  return true;
}

void OfflineAiPage::openBatchFiles(const std::vector<fs::path>& files) {
  // The opener is made for this one call from the page's batch services, so the dialog and the
  // drop zone treat files alike.
  BatchFilesOpener(services_.batchFiles).open(files);
}

void OfflineAiPage::startScreenshotCapture() {
  // One capture at a time: the flag stays set until the recogniser's reply or a failure clears it.
  if (capture_->value().capturing) return;
  // The earlier result is left alone, so its text stays on the card until a new one replaces it.
  // Only the error and the copied mark are reset.
  update([](Capture& capture) {
    capture.capturing = true;
    capture.error.clear();
    capture.copied = false;
  });
  // The language is fixed now and passed along with the image, so choosing another one during the
  // capture doesn't change how this image is read.
  const std::string language = effectiveCaptureLanguage();
  const auto folder = platform::Folders::temporary();
  // A fresh UUID in the name keeps this image apart from those of other captures. It also means
  // that a file found under this name later was made by this capture.
  const fs::path image =
      folder ? *folder / ("tolvtype-page-ocr-" +
                          QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() + ".png")
             : fs::path();
  std::string failure;
  // Without a temporary folder the command isn't run, so failure stays empty and the general
  // message is used below.
  const bool started = folder && platform::ScreenCapture::run(
                                     services_.captureCommand, image,
                                     [page = QPointer<OfflineAiPage>(this), image, language](int exitStatus) {
                                       // The page may be closed while the user is still selecting.
                                       // The guarded pointer is then null, and the image is
                                       // deleted here because captured() won't run to do it.
                                       if (page) return page->captured(image, exitStatus, language);
                                       std::error_code ignored;
                                       fs::remove(image, ignored);
                                     },
                                     &failure);
  if (started) return;
  // The command never started, so its callback can't be counted on to clear the flag.
  update([&failure](Capture& capture) {
    capture.capturing = false;
    capture.error = failure.empty() ? core::L10n::t("ocr.captureFailed") : failure;
  });
}

void OfflineAiPage::captured(const fs::path& image, int exitStatus, const std::string& language) {
  // The error_code forms of exists() and remove() report trouble through this variable instead of
  // throwing, and a failed clean-up is no reason to stop.
  std::error_code ignored;
  if (!fs::exists(image, ignored)) {
    // The user cancelled the selection.
    update([](Capture& capture) { capture.capturing = false; });
    return;
  }
  // An image left behind by a command that failed isn't read at all; it ends in the same message
  // as one that can't be decoded.
  const auto jpeg = exitStatus == 0 ? recognitionJpeg(image) : std::nullopt;
  // The file is deleted before the result is looked at, so it goes in both cases. The JPEG is
  // already in memory by then.
  fs::remove(image, ignored);
  if (!jpeg) {
    update([](Capture& capture) {
      capture.capturing = false;
      capture.error = core::L10n::t("ocr.unreadable");
    });
    return;
  }
  core::OcrProvider* ocr = services_.ocr;
  // The program's recogniser is looked up at each capture, and only when the services brought
  // none.
  if (!ocr && OtherWindows::process().textRecognition) ocr = &OtherWindows::process().textRecognition();
  // With no recogniser there will be no reply, so the flag has to be cleared here or the card
  // would stay busy.
  if (!ocr) {
    update([](Capture& capture) { capture.capturing = false; });
    return;
  }
  ocr->ocr(*jpeg, language,
           [page = QPointer<OfflineAiPage>(this), language](core::Result<std::string, core::AiError> result) {
             // The reply may come on another thread, so it is moved into a job for the main
             // scheduler, and the page is touched only there.
             platform::QtScheduler::main().post([page, language, result = std::move(result)] {
               // Tested inside the job, because the page can still go away between the reply and
               // the job's turn.
               if (!page) return;
               std::string text;
               std::string error;
               if (!result.ok()) {
                 // The recogniser's own message is preferred; the general text only fills in for
                 // an empty one.
                 error =
                     result.error().message.empty() ? core::L10n::t("ai.err.server") : result.error().message;
               } else {
                 text = core::VurelMongolianConverter::normalizeUpstream(*result, language,
                                                                         *platform::Bundle::main());
                 // A reply that succeeded but holds no text after normalising is shown as an
                 // error, so the user doesn't see the card simply go idle.
                 if (text.empty()) error = core::L10n::t("ai.err.noContent");
               }
               page->update([&](Capture& capture) {
                 capture.capturing = false;
                 capture.error = error;
                 // A failed or empty attempt leaves the previous text in place, and the card then
                 // shows it together with the new error.
                 if (!text.empty()) capture.result = text;
               });
             });
           });
}

QWidget* OfflineAiPage::captureCard() {
  auto* card = new WeCard;
  card->add(followingSlot(
      model_,
      [this] {
        // The key has to name everything the builder below reads, or a change would not show. An
        // idle, enabled card for "mvf" with the result "hi" gives "mvf+in", a separator, "hi" and
        // a separator. The separators keep result "a" with error "b" apart from result "ab"
        // without an error.
        const Capture& c = capture_->value();
        return effectiveCaptureLanguage() + (model_.setting(Key::offlineAiEnabled) ? "+" : "-") +
               (c.capturing ? "c" : "i") + (c.copied ? "y" : "n") + '\x1e' + c.result + '\x1e' + c.error;
      },
      [this] {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        const std::string language = effectiveCaptureLanguage();
        WeRow::Options options;
        // Only a code that stands for a known language gets a tip; languageName() would otherwise
        // show the bare code there.
        if (core::languageFrom(language)) options.tip = languageName(language);
        column->addWidget(new WeRow(localized("offline.capture.screen"), options, captureControl()));
        if (!capture_->value().result.empty()) column->addWidget(resultBlock());
        if (const auto& error = capture_->value().error; !error.empty()) {
          auto* text = alertText(QString::fromStdString(error), uiText(11), kFailure);
          text->setContentsMargins(16, 0, 16, 10);
          column->addWidget(text);
        }
        return content;
      },
      *capture_));
  return card;
}

QWidget* OfflineAiPage::captureControl() {
  // Tested before the capturing flag, so switching offline use off shows the enabling button even
  // while a capture is running. The button writes the same setting as the switch further down.
  if (!model_.setting(Key::offlineAiEnabled)) {
    auto* enable = new WeButton(localized("offline.capture.enable"), WeButtonStyle{});
    connect(enable, &WeButton::clicked, this, [this] { model_.setSetting(Key::offlineAiEnabled, true); });
    return enable;
  }
  // The start button gives way to the spinner here, while startScreenshotCapture() also guards
  // itself against a second call.
  if (capture_->value().capturing) {
    return hStack(
        {new WeSpinner(14, resolved(kitPalette().accent, *this), {}),
         new WeText(localized("status.recognizing"), uiText(11), &ZaRI::ShellPalette::textSecondary)},
        6);
  }
  auto* start = new WeButton(localized("offline.capture.start"), WePrimaryButtonStyle{});
  connect(start, &WeButton::clicked, this, [this] { startScreenshotCapture(); });
  return start;
}

QWidget* OfflineAiPage::resultBlock() {
  const Capture& capture = capture_->value();
  auto* block = new QWidget;
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(16, 0, 16, 12);
  column->setSpacing(8);
  // The label comes from the copied flag, which is part of the card's key, so setting it builds
  // this block again with the other label.
  auto* copy = new WeButton(localized(capture.copied ? "batchOcr.copied" : "common.copy"),
                            WeButtonStyle{.compact = true});
  connect(copy, &WeButton::clicked, this, [this] {
    // The text is read from the state at the click, not captured when the button was made. The
    // local reference above must not be captured either, as it need not outlive this function.
    services_.copy(capture_->value().result);
    update([](Capture& c) { c.copied = true; });
  });
  column->addWidget(
      hStack({new WeText(localized("batchOcr.result"), uiText(11), &ZaRI::ShellPalette::textSecondary),
              nullptr, copy},
             8));
  const QString text = QString::fromStdString(capture.result);
  QWidget* shown = nullptr;
  // Traditional Mongolian runs vertically and needs its own paragraph widget; other text goes into
  // a wrapping label with a font chosen for its characters.
  if (effectiveCaptureLanguage() == "mvf") {
    shown = new MongolVerticalParagraph(text, 16, 200);
  } else {
    auto* label =
        new WeText(text, ZaRI::preferredFont(capture.result, 13.5), &ZaRI::ShellPalette::textPrimary);
    label->setWraps(true);
    // Lets the user select a part of the text with the mouse, besides copying the whole with the
    // button.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown = label;
  }
  column->addWidget(new ChipBackground(shown));
  return block;
}

}  // namespace tolv::app
