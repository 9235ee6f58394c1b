/*
 * Builds the about page from top to bottom: icon and version, a card of actions, the FAQ, the
 * languages and licences, and the reset button. Rows that show model output go through
 * captionedRow, which pairs a text to watch with a function that makes the row, so such a row
 * takes its state from the model whenever it is built. Their clicks call the model directly. Only
 * the FAQ rows and the licence fold keep a state of their own, and both start closed.
 */
#include "TolvType/Settings/Pages/about_page.h"

#include <array>
#include <functional>
#include <string_view>
#include <utility>

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Platform/Bundle/bundle.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Base/tolv_edition.h"
#include "TolvCore/Catalogs/update_checker.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_symbols.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_card.h"
#include "TolvType/Kit/we_divider.h"
#include "TolvType/Kit/we_group_label.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_switch.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Settings/Pages/legal_links.h"
#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {
namespace {

using Key = core::SettingsKey;

// Localisation keys of each question and its answer, in display order. The size is fixed by hand:
// an extra pair without raising it does not compile, and a size above the number of pairs adds
// rows with empty keys.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kFaq{{
    {"faq.q1", "faq.a1"},
    {"faq.q2", "faq.a2"},
    {"faq.q3", "faq.a3"},
    {"faq.q5", "faq.a5"},
}};

// A chevron pointing to the trailing side, turned a quarter down while open.
class Chevron final : public QWidget {
 public:
  explicit Chevron(std::function<bool()> open = [] { return false; }) : open_(std::move(open)) {
    setFixedSize(10, 10);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With the origin at the centre, the rotation below turns the arrow in place instead of
    // swinging it out of the widget.
    painter.translate(width() / 2.0, height() / 2.0);
    const bool open = open_();
    if (open) painter.rotate(90);
    painter.setPen(
        QPen(resolved(kitPalette().textSecondary, *this), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Mirroring applies only while closed. The quarter turn takes the tip from (2, 0) to (0, 2),
    // which is down; a mirrored tip at (-2, 0) would end at (0, -2) and point up.
    const qreal direction = layoutDirection() == Qt::RightToLeft && !open ? -1 : 1;
    painter.drawPolyline(QPolygonF({{-1.5 * direction, -3.5}, {2 * direction, 0}, {-1.5 * direction, 3.5}}));
  }

 private:
  std::function<bool()> open_;
};

// A button over a whole row: a click anywhere on the row runs it.
class RowButton final : public QAbstractButton {
 public:
  explicit RowButton(WeRow* row) {
    // This text is never painted, since paintEvent is empty; it gives the button a name for
    // accessibility tools.
    setText(row->title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Mouse events pass through the row and its children to the button beneath; otherwise the row
    // would lie over the whole button and could take the clicks.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(row);
  }

 protected:
  // QAbstractButton leaves this pure virtual, so it has to exist; the row inside draws everything
  // visible.
  void paintEvent(QPaintEvent*) override {}
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QWidget* appIcon() {
  auto* icon = new QLabel;
  icon->setFixedSize(76, 76);
  const QIcon image = QApplication::windowIcon();
  if (!image.isNull()) {
    // The pixmap has 152 device pixels a side at a ratio of 2, so the painter works in 76 logical
    // units, the size of the label. Without a window icon this is skipped and the label stays
    // empty but keeps its place.
    QPixmap rounded(152, 152);
    rounded.setDevicePixelRatio(2);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, 76, 76), 17, 17);
    painter.setClipPath(clip);
    painter.drawPixmap(QRect(0, 0, 76, 76), image.pixmap(152, 152));
    // The painter must let go of the pixmap before the label takes it.
    painter.end();
    icon->setPixmap(rounded);
  }
  auto* shadow = new QGraphicsDropShadowEffect(icon);
  shadow->setColor(QColor(0, 0, 0, 20));
  shadow->setBlurRadius(12);
  shadow->setOffset(0, 2);
  icon->setGraphicsEffect(shadow);
  return icon;
}

QWidget* header() {
  auto* block = new QWidget;
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 16, 0, 10);
  column->setSpacing(8);
  column->addWidget(appIcon(), 0, Qt::AlignHCenter);
  auto* name = new WeText(localized("about.appName"), ZaRI::uiFont(17, QFont::DemiBold),
                          &ZaRI::ShellPalette::textPrimary);
  column->addWidget(name, 0, Qt::AlignHCenter);
  auto* version = new WeText(QString::fromStdString(AboutPage::version()), ZaRI::uiFont(12, QFont::Normal),
                             &ZaRI::ShellPalette::textSecondary);
  column->addWidget(version, 0, Qt::AlignHCenter);
  return block;
}

QString optionalCaption(const std::string& text) { return QString::fromStdString(text); }

// A row whose caption follows one of the model's outcome lines.
QWidget* captionedRow(SettingsModel& model, std::function<std::string()> caption,
                      std::function<QWidget*(const QString&)> build) {
  // Both functions are held by value in the slot's builder, so it can run long after the
  // parameters of this call are gone. The caption is read again at each build.
  return new ModelSlot(model, caption, [caption, build] { return build(optionalCaption(caption())); });
}

QWidget* actionsCard(SettingsModel& model) {
  // The watched text carries the offline flag in front of the status, because the button's enabled
  // state depends on it: with an unchanged status, going offline still turns "online\n..." into
  // "offline\n...". The builder ignores the composed text and asks the model for the plain status,
  // so the prefix never shows in the caption.
  QWidget* update = captionedRow(
      model,
      [&model] {
        // Offline mode disables the check button.
        return (model.setting(Key::offlineMode) ? "offline\n" : "online\n") + model.updateStatus();
      },
      [&model](const QString&) {
        auto* check = new WeButton(localized("menu.checkUpdates"), WeButtonStyle{});
        check->setEnabled(!model.setting(Key::offlineMode));
        // The model is the context object, so the connection ends with it and the captured
        // reference is not used after that.
        QObject::connect(check, &WeButton::clicked, &model, [&model] { model.checkForUpdates(); });
        const QString title = localized("about.checkAutomatically");
        auto* automatic = new WeSwitch(title, model.binding(Key::updateAutoCheck));
        return new WeRow(title, {.caption = QString::fromStdString(model.updateStatus())},
                         hStack({check, automatic}, 10));
      });
  QWidget* feedback = captionedRow(
      model, [&model] { return model.feedbackMessage(); },
      [&model](const QString& caption) {
        auto* button =
            new RowButton(new WeRow(localized("about.feedback"), {.caption = caption}, new Chevron));
        QObject::connect(button, &RowButton::clicked, &model, [&model] { model.composeFeedback(); });
        return button;
      });
  QWidget* diagnostics = captionedRow(
      model, [&model] { return AboutPage::diagnosticsStatus(model).value_or(""); },
      [&model](const QString& caption) {
        auto* exportButton = new WeButton(localized("about.export"), WeButtonStyle{});
        QObject::connect(exportButton, &WeButton::clicked, &model, [&model] { model.exportDiagnostics(); });
        auto* clear = new WeButton(localized("about.clearLog"), WeButtonStyle{});
        QObject::connect(clear, &WeButton::clicked, &model, [&model] { model.clearCrashLog(); });
        return new WeRow(localized("diagnostics.export"),
                         {.caption = caption, .tip = localized("about.diagnostics.caption")},
                         hStack({exportButton, clear}, 8));
      });
  return cardOf({update, feedback, diagnostics});
}

}  // namespace

FaqRow::FaqRow(QString question, QString answer, QWidget* parent) : QAbstractButton(parent) {
  setText(question);
  setAccessibleName(question);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 11, 16, 11);
  column->setSpacing(6);
  // The chevron asks for open_ each time it paints instead of holding a copy, so the two cannot
  // disagree; toggle only has to request a repaint.
  chevron_ = new Chevron([this] { return open_; });
  auto* title = new WeText(question, ZaRI::uiFont(13, QFont::Medium), &ZaRI::ShellPalette::textPrimary);
  // Clicks on the question fall through to the button. The answer below keeps its mouse events,
  // because its text can be selected.
  title->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* line = new QHBoxLayout;
  line->setSpacing(6);
  line->addWidget(chevron_, 0, Qt::AlignVCenter);
  line->addWidget(title, 1, Qt::AlignVCenter);
  column->addLayout(line);
  answer_ = new WeText(answer, ZaRI::uiFont(11, QFont::Normal), &ZaRI::ShellPalette::textSecondary);
  answer_->setWraps(true);
  answer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The left indent equals the chevron's width of 10 plus the line spacing of 6, so the answer
  // starts under the question's text.
  answer_->setContentsMargins(16, 0, 0, 0);
  answer_->hide();
  column->addWidget(answer_);
  connect(this, &QAbstractButton::clicked, this, [this] { toggle(); });
}

// The flag changes first, since the steps after it and the chevron's next paint read it. The
// answer is put in the accessible description only while open, so a closed row does not give it
// away.
void FaqRow::toggle() {
  open_ = !open_;
  answer_->setVisible(open_);
  setAccessibleDescription(open_ ? answer_->text() : QString());
  chevron_->update();
}

void FaqRow::paintEvent(QPaintEvent*) {}

std::string AboutPage::version() {
  const auto bundle = platform::Bundle::main();
  return core::UpdateChecker::localVersionName(*bundle) + "(" +
         std::to_string(core::UpdateChecker::localVersionCode(*bundle)) + ")";
}

std::string AboutPage::supportedLanguages() {
  std::string joined;
  for (const core::Language language : core::TolvEdition::current().languages())
    joined += (joined.empty() ? "" : " / ") + core::displayName(language);
  return joined;
}

// The line break is added only between two lines. A message "Saved" with a log of 2048 bytes gives
// "Saved", a break and the size line; with 0 bytes it gives "Saved" alone; with no message the
// size line stands without a leading break.
std::optional<std::string> AboutPage::diagnosticsStatus(const SettingsModel& model) {
  std::string lines = model.diagnosticsMessage();
  if (model.crashLogBytes() > 0) {
    if (!lines.empty()) lines += '\n';
    lines += core::L10n::t("about.crashBytes", std::to_string(model.crashLogBytes()));
  }
  if (lines.empty()) return std::nullopt;
  return lines;
}

AboutPage::AboutPage(SettingsModel& model, const PagesEnvironment& environment, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* page = new WePage({});
  page->titleText()->hide();
  layout->addWidget(page);

  page->add(header());
  page->add(actionsCard(model));
  page->add(new WeGroupLabel(localized("help.faq")));
  page->add(cardOf([] {
    std::vector<QWidget*> rows;
    for (const auto& [question, answer] : kFaq)
      rows.push_back(new FaqRow(localized(question), localized(answer)));
    return rows;
  }()));

  auto* languages = new WeText(QString::fromStdString(supportedLanguages()), ZaRI::uiFont(11, QFont::Normal),
                               &ZaRI::ShellPalette::textSecondary);
  auto* licences = new QWidget;
  auto* licenceColumn = new QVBoxLayout(licences);
  licenceColumn->setContentsMargins(0, 0, 0, 0);
  licenceColumn->setSpacing(0);
  auto* view = new WeButton(localized("about.view"), WeButtonStyle{});
  licenceColumn->addWidget(new WeRow(localized("about.licenses"), {}, view));
  auto* folded = new QWidget;
  auto* foldedColumn = new QVBoxLayout(folded);
  foldedColumn->setContentsMargins(0, 0, 0, 0);
  foldedColumn->setSpacing(0);
  // The divider is inside the folded part, so it appears and disappears together with the notes.
  foldedColumn->addWidget(new WeDivider);
  foldedColumn->addWidget(new WeRow({}, {.caption = localized("about.licensesText") + QStringLiteral("\n\n") +
                                                    localized("about.privacyText")}));
  auto* links = new LegalLinks(environment.openURL);
  links->setContentsMargins(16, 0, 16, 12);
  foldedColumn->addWidget(links);
  folded->hide();
  licenceColumn->addWidget(folded);
  page->add(cardOf({new WeRow(localized("about.languages"), {}, languages), licences}));
  // The click handler holds its own share of the state, so it does not reach it through the page.
  const auto showLicenses = showLicenses_;
  connect(view, &WeButton::clicked, this, [showLicenses] { showLicenses->set(!showLicenses->value()); });
  // The click only flips the state; the widgets are changed here. Code that sets the state through
  // showLicenses() therefore gets the same result as a click. The hidden part and the "about.view"
  // label set above match the initial false.
  showLicenses_->observe(this, [this, view, folded] {
    const bool shown = showLicenses_->value();
    folded->setVisible(shown);
    view->setText(localized(shown ? "about.collapse" : "about.view"));
    // The two labels can differ in length, so the layout is told to ask for the button's size
    // again.
    view->updateGeometry();
  });

  auto* reset = new WeButton(localized("about.resetAll.button"), WeButtonStyle{});
  connect(reset, &WeButton::clicked, &model, [&model] { model.resetAllSettings(); });
  QWidget* resetLine = hStack({nullptr, reset, nullptr}, 8);
  resetLine->layout()->setContentsMargins(0, 8, 0, 0);
  page->add(resetLine);
}

}  // namespace tolv::app
