#include "TolvType/Kit/confirm_dialog.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Kit/close_shortcut.h"
#include "TolvType/Kit/confirm_dialog_content.h"
#include "TolvType/Kit/kit_painting.h"

namespace tolv::app {
namespace {

const QString kSettingsWindowId = QStringLiteral("tolv-settings");
constexpr qreal kMinimumBodyHeight = 120;
constexpr qreal kBodyHeightWithoutScreen = 350;
constexpr QSize kFieldSize{220, 22};

// Dims the whole settings window within its rounded corners, under the card.
class SettingsDimming final : public QWidget {
 public:
  SettingsDimming() { setAttribute(Qt::WA_NoSystemBackground); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), 12), QColor(0, 0, 0, 77));
  }
};

qreal maxBodyHeight(const QWidget* settingsWindow, const QScreen* screen) {
  if (settingsWindow != nullptr)
    return std::max(settingsWindow->frameGeometry().height() / 2.0, kMinimumBodyHeight);
  if (screen != nullptr) return std::max(screen->availableGeometry().height() / 2.0, kMinimumBodyHeight);
  return kBodyHeightWithoutScreen;
}

// The card alone in a panel of its own size, centred on the window that had
// the keyboard or else on the screen.
void placeFreeStanding(ConfirmationPanel& panel, DialogContent* card, const QWidget* parent,
                       const QScreen* screen) {
  auto* layout = new QVBoxLayout(&panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
  panel.adjustSize();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  QRect frame(QPoint(), panel.size());
  frame.moveCenter(parent != nullptr ? parent->frameGeometry().center() : area.center());
  // Kept on the screen.
  frame.moveLeft(
      std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
  frame.moveTop(
      std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
  panel.move(frame.topLeft());
}

// The dimmed cover over the whole settings window with the card, shadowed,
// in its middle.
void placeOverSettings(ConfirmationPanel& panel, DialogContent* card, const QWidget& settingsWindow) {
  auto* shadow = new QGraphicsDropShadowEffect(card);
  shadow->setColor(QColor(0, 0, 0, 46));
  shadow->setBlurRadius(18);
  shadow->setOffset(0, 6);
  card->setGraphicsEffect(shadow);
  auto* layers = new QGridLayout(&panel);
  layers->setContentsMargins(0, 0, 0, 0);
  layers->addWidget(new SettingsDimming, 0, 0);
  layers->addWidget(card, 0, 0, Qt::AlignCenter);
  panel.setGeometry(settingsWindow.frameGeometry());
}

}  // namespace

ConfirmationPanel::ConfirmationPanel(ConfirmationIntent intent, bool movable, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      intent_(intent),
      movable_(movable) {
  setAttribute(Qt::WA_TranslucentBackground);
  setObjectName(QStringLiteral("tolv-confirm-dialog"));
}

void ConfirmationPanel::keyPressEvent(QKeyEvent* event) {
  const auto held = event->modifiers() & ~Qt::KeypadModifier;
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && held == Qt::NoModifier) {
    // Only an ordinary question may be confirmed without looking: Return
    // never deletes or agrees.
    done(intent_ == ConfirmationIntent::ordinary ? 1 : 0);
    return event->accept();
  }
  if ((event->key() == Qt::Key_Escape && held == Qt::NoModifier) || isCloseShortcut(*event)) {
    done(0);
    return event->accept();
  }
  QDialog::keyPressEvent(event);
}

void ConfirmationPanel::mousePressEvent(QMouseEvent* event) {
  if (movable_ && event->button() == Qt::LeftButton && windowHandle() != nullptr) {
    windowHandle()->startSystemMove();
    return event->accept();
  }
  QDialog::mousePressEvent(event);
}

bool ConfirmDialog::ask(const QString& title, const QString& message, const QString& confirm,
                        const QString& cancel, QLineEdit* field, ConfirmationIntent intent) {
  QWidget* const keyWindow = QApplication::activeWindow();
  QWidget* const settingsWindow =
      keyWindow != nullptr && keyWindow->objectName() == kSettingsWindowId ? keyWindow : nullptr;
  QScreen* const screen = keyWindow != nullptr ? keyWindow->screen() : QGuiApplication::primaryScreen();
  // Owned here, but a child of the key window, which would delete it with
  // itself.
  const QPointer<ConfirmationPanel> owned =
      new ConfirmationPanel(intent, settingsWindow == nullptr, keyWindow);
  ConfirmationPanel& panel = *owned;
  panel.setWindowTitle(title);
  panel.setAccessibleName(title);
  panel.setPalette(ZaRI::appearancePalette(core::ImeSettings::shared()->get(core::SettingsKey::appearance)));

  QWidget* const fieldParent = field != nullptr ? field->parentWidget() : nullptr;
  auto* card =
      new DialogContent(title, message, confirm, cancel, field, intent, maxBodyHeight(settingsWindow, screen),
                        [&panel](int code) { panel.done(code); });
  if (settingsWindow != nullptr)
    placeOverSettings(panel, card, *settingsWindow);
  else
    placeFreeStanding(panel, card, keyWindow, screen);

  if (field != nullptr) {
    // Takes the keyboard as the panel comes up.
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
  }
  // Shown, raised and activated by the modal session itself: showing it
  // before would leave it without modality.
  const int code = panel.exec();
  if (owned == nullptr) return false;
  // The field is the caller's: it must outlive the panel.
  if (field != nullptr) field->setParent(fieldParent);
  delete owned.data();
  return code == 1;
}

std::optional<std::string> ConfirmDialog::ask(const ConfirmQuestion& question) {
  std::unique_ptr<QLineEdit> field;
  if (question.field) {
    field = std::make_unique<QLineEdit>(QString::fromStdString(*question.field));
    field->setFixedSize(kFieldSize);
  }
  if (!ask(QString::fromStdString(question.title), QString::fromStdString(question.message),
           QString::fromStdString(question.confirm), QString::fromStdString(question.cancel), field.get(),
           question.intent))
    return std::nullopt;
  return field != nullptr ? field->text().toStdString() : std::string();
}

}  // namespace tolv::app
