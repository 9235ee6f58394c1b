// The voice and image input areas of the translation view.
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "TolvCore/Base/language.h"
#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/kit_symbols.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_spinner.h"
#include "TolvType/Kit/we_symbol.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/Translate/translate_view.h"
#include "TolvType/Translate/translate_view_p.h"

namespace tolv::app {
namespace {

using namespace translate_view;

// The microphone's state: red with a stop mark while recording, else the
// accent with a microphone. It is no control.
class MicIndicator final : public QWidget {
 public:
  // Holds the model by reference, so the model must outlive the widget. The state is read when
  // painting, and nothing here listens to the model, so a change of state shows only at the next
  // repaint.
  explicit MicIndicator(const TranslateModel& model) : model_(model) { setFixedSize(44, 44); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const bool recording = model_.recording();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(recording ? withOpacity(Qt::red, 0.9) : resolved(kitPalette().accent, *this));
    painter.drawEllipse(QRectF(rect()));
    // Centred in the 44-wide circle, the 20-wide symbol keeps 12 free on each side.
    QRectF symbol(0, 0, 20, 20);
    symbol.moveCenter(QRectF(rect()).center());
    paintKitSymbol(painter, recording ? KitSymbol("stop.fill") : KitSymbol("mic.fill"), symbol, Qt::white);
  }

 private:
  const TranslateModel& model_;
};

}  // namespace

// A button that acts for as long as it is held. The press stores the number cancelGeneration_
// returns, and the release counts only if that number is still the same. Pressed at 7 and released
// at 7, onRelease runs; if a cancellation has moved the number to 8 in between, the release only
// ends the hold.
TranslateHoldButton::TranslateHoldButton(const QString& title,
                                         std::function<std::uint64_t()> cancelGeneration, QWidget* parent)
    : QAbstractButton(parent), cancelGeneration_(std::move(cancelGeneration)) {
  installKitAccessibility();
  setText(title);
  // The size is fixed once, after the title is set; a later change of title leaves it as it is.
  setFixedSize(sizeHint());
}

// A left press on the enabled button does not reach the base class, nor does the release that ends
// it, so a mouse hold emits no clicked signal. Users of this button need onPress and onRelease
// instead.
void TranslateHoldButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return QAbstractButton::mousePressEvent(event);
  // Read before onPress runs, so that a cancellation during onPress also makes this hold stale.
  heldAt_ = cancelGeneration_();
  setDown(true);
  if (onPress) onPress();
}

void TranslateHoldButton::mouseReleaseEvent(QMouseEvent* event) {
  // heldAt_ is set only between a left press and its release, so a release without a press of ours
  // goes to the base class.
  if (event->button() != Qt::LeftButton || !heldAt_) return QAbstractButton::mouseReleaseEvent(event);
  const bool current = *heldAt_ == cancelGeneration_();
  // The hold is over before onRelease runs; the comparison above has to come first because it
  // needs the stored number.
  heldAt_.reset();
  setDown(false);
  if (current && onRelease) onRelease();
}

void TranslateHoldButton::paintEvent(QPaintEvent*) {
  const auto palette = kitPalette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.5);
  // A stroke is centred on its path, so the inset of 0.5 puts the 1-wide outline between 0 and 1
  // instead of cutting half of it off at the widget's edge.
  const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6);
  // Compared again here, so a cancelled hold is painted as not held even while the mouse button is
  // still down.
  const bool held = heldAt_ && *heldAt_ == cancelGeneration_();
  painter.fillPath(shape, resolved(held ? palette.accent : palette.cardBG, *this));
  painter.strokePath(shape, QPen(resolved(palette.buttonBorder, *this), 1));
  painter.setFont(kitSystemFont(12, QFont::Medium));
  painter.setPen(resolved(held ? palette.accentFg : palette.textPrimary, *this));
  painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
}

TranslateDropZone::TranslateDropZone(const TranslateModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  setFixedSize(200, 160);
  hintColumn_ = new QWidget(this);
  auto* column = new QVBoxLayout(hintColumn_);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(6);
  // This stretch and the one after the hint share the free height, which centres the symbol and
  // the hint vertically.
  column->addStretch();
  column->addWidget(new WeSymbol("photo.on.rectangle.angled", 22, &ZaRI::ShellPalette::textSecondary), 0,
                    Qt::AlignHCenter);
  hint_ = new WeText(text("translate.image.dropHint"), captionFont(), &ZaRI::ShellPalette::textSecondary);
  hint_->setWraps(true);
  hint_->setAlignment(Qt::AlignCenter);
  column->addWidget(hint_);
  column->addStretch();
  // The hint column is in no layout of the zone. Setting its geometry once is enough because the
  // zone's size is fixed; a resizable zone would have to repeat this.
  hintColumn_->setGeometry(rect());
}

// Sets both the pen's width and the inset of the shape in paintEvent, which must agree for the
// border to stay inside the widget.
qreal TranslateDropZone::borderWidth() const { return model_.dropTargeted() ? 2 : 1; }

bool TranslateDropZone::dashed() const { return model_.image().isNull(); }

// The hint is a child widget and has to be switched here, while the image, border and dashes are
// read from the model in paintEvent and need only the repaint.
void TranslateDropZone::refresh() {
  hintColumn_->setVisible(model_.image().isNull());
  update();
}

void TranslateDropZone::paintEvent(QPaintEvent*) {
  const auto palette = kitPalette();
  const QImage& image = model_.image();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const qreal width = borderWidth();
  // Half the border's width on each side: a targeted zone has width 2, so the path lies 1 inside
  // and the stroke covers 0 to 2.
  const QPainterPath shape =
      continuousRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 8);
  painter.fillPath(shape, resolved(palette.cardBG, *this));
  // The 200 by 160 zone leaves the image 188 by 148, clear of the border at either width.
  paintImageToFit(painter, image, QRectF(rect()).adjusted(6, 6, -6, -6));
  // Dividing by the width keeps the dashes equal in both states: at width 2 the pattern is 2.5 and
  // 2, which is again 5 drawn and 4 free.
  QPen pen(resolved(model_.dropTargeted() ? palette.accent : palette.buttonBorder, *this), width);
  pen.setMiterLimit(10);
  // Dash lengths are in units of the pen's width.
  if (dashed()) pen.setDashPattern({5 / width, 4 / width});
  painter.strokePath(shape, pen);
}

// Builds the widgets once and returns them without a parent, so the caller has to take them over.
// The transcript box stays empty here; showTranscript fills it.
QWidget* TranslateView::makeVoiceInput() {
  voiceInput_ = new QWidget;
  voiceSlot_ = new QVBoxLayout(voiceInput_);
  voiceSlot_->setContentsMargins(0, 0, 0, 0);
  voiceSlot_->setSpacing(8);

  auto* mic = new RoundedSurface(&ZaRI::ShellPalette::chipBG);
  auto* micColumn = new QVBoxLayout(mic);
  micColumn->setContentsMargins(12, 12, 12, 12);
  micColumn->setSpacing(6);
  micIndicator_ = new MicIndicator(model_);
  // The button gets a function and not a number, because it must compare the model's present
  // generation with the one stored at the press.
  holdButton_ = new TranslateHoldButton(text("voice.hotkeyMode.push"),
                                        [this] { return model_.voiceCancelGeneration(); });
  holdButton_->onPress = [this] { model_.startRecording(); };
  // Reached only by a release whose hold was not cancelled. Closing the window passes false to the
  // same call.
  holdButton_->onRelease = [this] { model_.stopRecording(true); };
  micColumn->addWidget(micIndicator_, 0, Qt::AlignHCenter);
  micColumn->addWidget(holdButton_, 0, Qt::AlignHCenter);
  voiceSlot_->addWidget(mic);

  transcriptBox_ = new RoundedSurface(&ZaRI::ShellPalette::chipBG);
  auto* inside = new QVBoxLayout(transcriptBox_);
  inside->setContentsMargins(10, 10, 10, 10);
  voiceSlot_->addWidget(transcriptBox_);
  return voiceInput_;
}

// Shows the transcript in one of two widgets: a wrapped label, or a vertical paragraph for text
// with Mongolian script. After a rebuild just one of transcriptText_ and verticalTranscript_ is
// set, and which one it is tells the next call whether the kind has changed.
void TranslateView::showTranscript() {
  const QString transcript = QString::fromStdString(model_.transcript());
  // While recording, the box shows even without text, with an ellipsis in the label.
  const bool shown = !transcript.isEmpty() || model_.recording();
  transcriptBox_->setVisible(shown);
  if (!shown) return;
  const bool vertical = ZaRI::containsMongolianScript(model_.transcript());
  const std::string source = effectiveSourceLang(model_);
  // The paragraph takes its text on construction, so each changed transcript needs a new one. The
  // label is built only when there is none: going from "ab" to "abc" keeps it and just sets the
  // text, while a switch to Mongolian script finds no paragraph and rebuilds.
  const bool rebuild = vertical ? verticalTranscript_ == nullptr || transcript != shownTranscript_
                                : transcriptText_ == nullptr;
  const QString line = transcript.isEmpty() ? QStringLiteral("…") : transcript;
  if (rebuild) {
    // takeAt hands over the layout item but leaves its widget a child of the box, so both must be
    // deleted or the old text would stay on screen.
    while (QLayoutItem* item = transcriptBox_->layout()->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    // Both pointers are cleared, since either may refer to the widget just deleted.
    transcriptText_ = nullptr;
    verticalTranscript_ = nullptr;
    if (vertical) {
      verticalTranscript_ = new MongolVerticalParagraph(transcript, 14, 160);
      transcriptBox_->layout()->addWidget(verticalTranscript_);
    } else {
      auto* label = new WeText(line, QFont(), &ZaRI::ShellPalette::textPrimary);
      label->setWraps(true);
      label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
      transcriptText_ = label;
      transcriptBox_->layout()->addWidget(label);
    }
  } else if (!vertical) {
    transcriptText_->setText(line);
  }
  shownTranscript_ = transcript;
  // The vertical paragraph is finished here; the font, direction and alignment below concern the
  // label alone.
  if (transcriptText_ == nullptr) return;
  // Set on every call, not only on a rebuild, because the source language can change while the
  // label stays. A code without a known language gets the system font in the same size, 14.
  const auto language = core::languageFrom(source);
  transcriptText_->setFont(language ? FontProvider::shared().ctFont(*language, 14)
                                    : FontProvider::systemFont(14));
  // Right-to-left speech keeps to the right edge, also in a right-to-left
  // interface, as the result does.
  const bool rtl = readsRightToLeft(source);
  transcriptText_->setLayoutDirection(rtl ? Qt::RightToLeft : layoutDirection());
  // Qt mirrors AlignRight in a right-to-left widget; AlignAbsolute turns that off, so the text
  // really lies at the right. AlignLeading follows the label's layout direction.
  transcriptText_->setAlignment((rtl ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeading) |
                                Qt::AlignVCenter);
}

QWidget* TranslateView::makeImageInput() {
  imageInput_ = new QWidget;
  imageFooterSlot_ = new QVBoxLayout(imageInput_);
  imageFooterSlot_->setContentsMargins(0, 0, 0, 0);
  imageFooterSlot_->setSpacing(8);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  screenshotButton_ = new WeButton(text("translate.image.screenshot"), WeButtonStyle{});
  openImageButton_ = new WeButton(text("translate.image.open"), WeButtonStyle{});
  pasteImageButton_ = new WeButton(text("translate.image.paste"), WeButtonStyle{});
  openPdfButton_ = new WeButton(text("translate.image.pdf"), WeButtonStyle{});
  openPdfButton_->setObjectName(QStringLiteral("translate-open-pdf"));
  recognizingSpinner_ = new WeSpinner(14, resolved(kitPalette().accent, *this), text("common.loading"));
  for (auto* button : {screenshotButton_, openImageButton_, pasteImageButton_, openPdfButton_})
    buttons->addWidget(button);
  // Takes up the spare width, so the spinner sits at the far end of the row.
  buttons->addStretch();
  buttons->addWidget(recognizingSpinner_);
  connect(screenshotButton_, &QAbstractButton::clicked, this, [this] { model_.captureScreenshot(); });
  connect(openImageButton_, &QAbstractButton::clicked, this, [this] { model_.openImageFile(); });
  connect(pasteImageButton_, &QAbstractButton::clicked, this, [this] { model_.pasteImage(); });
  connect(openPdfButton_, &QAbstractButton::clicked, this, [this] { model_.openPdfFile(); });
  imageFooterSlot_->addLayout(buttons);
  // makePdfRow also sets the pointers that refreshPdfRow uses without a check, so this has to run
  // before the first refresh.
  imageFooterSlot_->addWidget(makePdfRow());

  auto* dropRow = new QHBoxLayout;
  dropRow->setSpacing(10);
  dropZone_ = new TranslateDropZone(model_);
  dropRow->addWidget(dropZone_, 0, Qt::AlignTop);
  // With stretch 1 against 0, this column gets all the width the fixed drop zone leaves. Only its
  // caption is added here.
  imageEditorSlot_ = new QVBoxLayout;
  imageEditorSlot_->setSpacing(6);
  imageEditorSlot_->addWidget(
      new WeText(text("translate.image.recognized"), captionFont(), &ZaRI::ShellPalette::textSecondary));
  dropRow->addLayout(imageEditorSlot_, 1);
  imageFooterSlot_->addLayout(dropRow);
  return imageInput_;
}

}  // namespace tolv::app
