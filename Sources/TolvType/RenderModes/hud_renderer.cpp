/*
 * Shows the voice panel and the language pill in three settings: as PNG files, in floating
 * windows, and hosted off screen to receive synthetic mouse events. A voice view draws from a
 * VoiceModel it is only lent, so each path makes the model first and lets it outlive the view.
 * OffscreenHost borrows in the same way and must go before its view. run() applies the interface
 * language and registers the fonts before drawing, then goes through the light pictures and the
 * dark ones, stopping at the first failure.
 */
#include "TolvType/RenderModes/hud_renderer.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "Platform/Scheduling/main_loop_wait.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Hud/hint_bar.h"
#include "TolvType/Hud/language_hint_pill.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/Kit/kit_symbols.h"
#include "TolvType/RenderModes/offscreen_host.h"
#include "TolvType/RenderModes/view_capture.h"
#include "TolvType/Voice/hold_to_talk_control.h"
#include "TolvType/Voice/voice_panel_model.h"
#include "TolvType/Voice/voice_panel_view.h"

namespace tolv::app::HudRenderer {
namespace {

using Phase = VoiceModel::Phase;

// The status is kept as a localisation key and looked up in renderTheme(), because this table
// exists before run() has applied the interface language.
struct VoiceState {
  Phase phase;
  const char* statusKey;
};

// The phase's name becomes part of the file name, so a phase listed twice would overwrite its own
// picture. Phase::completed has no row and so gets no picture.
constexpr VoiceState kVoiceStates[] = {
    {Phase::ready, "menu.voice"},
    {Phase::recording, "voice.status.listening"},
    {Phase::finishing, "voice.click.finishing"},
    {Phase::failed, "voice.err.noDevice"},
};

// `identifier` goes only into the file name and must differ between rows, or a later pill replaces
// an earlier one.
struct Pill {
  const char* identifier;
  // Localised when `localized` is set.
  const char* text;
  bool localized;
  KitSymbol symbol;
};

constexpr Pill kPills[] = {
    {"chinese", "中文", false, "globe"},
    {"mongolian", "传统蒙古文", false, "globe"},
    {"mongolian-native", "ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ", false, "globe"},
    {"english", "hud.latin", true, "keyboard"},
    {"tibetan", "བོད་ཡིག", false, "globe"},
};

const std::vector<double> kRenderLevels{0.12, 0.35, 0.8, 1.0, 0.66, 0.3, 0.18};
const std::vector<double> kPreviewLevels{0.22, 0.46, 0.65, 0.86, 0.58, 0.36, 0.18};

// These words end up in the picture names and in the line verifyHeldLifecycle() prints, so
// changing one renames output. A value that matches no case reads as "ready".
const char* phaseName(Phase phase) {
  switch (phase) {
    case Phase::ready:
      return "ready";
    case Phase::recording:
      return "recording";
    case Phase::finishing:
      return "finishing";
    case Phase::failed:
      return "failed";
    case Phase::completed:
      return "completed";
  }
  return "ready";
}

const char* themeWord(bool dark) { return dark ? "dark" : "light"; }

// The picture of `view` at `size` in the appearance, one pixel per point.
bool render(QWidget& view, QSize size, bool dark, const std::filesystem::path& file) {
  // The host only borrows the view and hands it back without a parent on return, so the caller's
  // smart pointer stays its one owner.
  OffscreenHost host(view, size, dark);
  // Showing the window only queues layout and paint work; this wait lets it run, and layOut() then
  // applies what is still outstanding.
  platform::runMainLoopFor(std::chrono::milliseconds(250));
  host.layOut();
  return captureView(view, file, std::cout);
}

// Every voice picture's panel: the buttons do nothing.
std::unique_ptr<VoicePanelView> voicePanel(VoiceModel& model, std::optional<bool> reducedMotion) {
  return std::make_unique<VoicePanelView>(model, VoicePanelView::Callbacks{}, reducedMotion);
}

// The panel's own width for the model, and the height it fits in at that
// width, in whole points.
QSize voicePanelSize(const VoiceModel& model, QWidget& view) {
  const int width = static_cast<int>(std::ceil(VoicePanelView::panelWidth(model)));
  // Activated before measuring, because a layout that has not run yet could report an outdated
  // size.
  if (auto* layout = view.layout()) layout->activate();
  const int height = view.hasHeightForWidth() ? view.heightForWidth(width) : view.sizeHint().height();
  return {width, height};
}

std::unique_ptr<LanguageHintPill> hintPill(const std::string& text, KitSymbol symbol) {
  auto pill = std::make_unique<LanguageHintPill>();
  pill->setHint(text, symbol);
  return pill;
}

bool renderTheme(const std::filesystem::path& folder, bool dark) {
  const std::string theme = themeWord(dark);
  for (const auto& state : kVoiceStates) {
    // A fresh model for each state, so no level, status or phase carries over from the picture
    // before.
    VoiceModel model;
    model.setPhase(state.phase);
    model.setStatus(core::L10n::t(state.statusKey));
    model.setClickActive(state.phase == Phase::recording);
    model.setLevels(kRenderLevels);
    const auto view = voicePanel(model, std::nullopt);
    const QSize size = voicePanelSize(model, *view);
    if (!render(*view, size, dark,
                folder / ("voice-" + std::string(phaseName(state.phase)) + "-" + theme + ".png")))
      return false;
    // The reduced-motion picture reuses the model and the measured size, so it differs from the
    // ordinary recording picture only in the motion setting.
    if (state.phase == Phase::recording) {
      const auto still = voicePanel(model, true);
      if (!render(*still, size, dark, folder / ("voice-reduced-motion-" + theme + ".png"))) return false;
    }
  }
  for (const auto& entry : kPills) {
    const auto pill = hintPill(entry.localized ? core::L10n::t(entry.text) : entry.text, entry.symbol);
    const QSizeF size = HintBar::size(*pill);
    // Rounded up so that no fraction of a point is cut off: a hint of 101.2 by 33.5 would get a
    // window of 102 by 34.
    const QSize whole(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
    if (!render(*pill, whole, dark,
                folder / ("language-" + std::string(entry.identifier) + "-" + theme + ".png")))
      return false;
  }
  return true;
}

// A floating panel of the preview: it never takes the keyboard, never
// becomes the main window and stays above ordinary windows.
class HudPreviewPanel final : public QWidget {
 public:
  explicit HudPreviewPanel(const QRect& frame)
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(frame);
  }
};

// One row of the preview: the pill, or the voice panel over a model of its
// own, which `models` keeps.
std::unique_ptr<QWidget> previewRow(int row, std::vector<std::unique_ptr<VoiceModel>>& models, QSize& size) {
  if (row == 0) {
    size = {136, 34};
    return hintPill("传统蒙古文", "globe");
  }
  // The vector holds pointers, so when it grows only those move; the reference here and the ones
  // in views of earlier rows stay valid.
  auto& model = *models.emplace_back(std::make_unique<VoiceModel>());
  // Row 1 shows the finishing phase and row 2 the recording one.
  const bool recording = row == 2;
  model.setPhase(recording ? Phase::recording : Phase::finishing);
  model.setClickActive(recording);
  model.setStatus("");
  model.setLevels(kPreviewLevels);
  size = {static_cast<int>(std::ceil(VoicePanelView::panelWidth(model))), 48};
  return voicePanel(model, std::nullopt);
}

// The first hold-to-talk control in `view`'s tree, depth first.
NativeVoiceHoldControl* findHoldControl(QWidget& view) {
  // The view itself is tested before its children, so passing the control directly finds it too.
  // The result is null when the tree holds none.
  if (auto* control = dynamic_cast<NativeVoiceHoldControl*>(&view)) return control;
  for (auto* child : view.children()) {
    // children() also lists objects that are not widgets, such as layouts; these are skipped.
    auto* widget = dynamic_cast<QWidget*>(child);
    if (widget == nullptr) continue;
    if (auto* control = findHoldControl(*widget)) return control;
  }
  return nullptr;
}

// Sends the control a left-button event at `inPanel`, a point of the
// panel's content, stamped `seconds` after the start.
void sendMouse(QEvent::Type type, NativeVoiceHoldControl& control, QWidget& panel, QPoint inPanel,
               Qt::MouseButtons buttons, double seconds) {
  // The control expects its own coordinates. A point outside it is mapped like any other and may
  // come out negative, which the release in verifyHeldLifecycle() relies on.
  const QPointF local = control.mapFrom(&panel, QPointF(inPanel));
  QMouseEvent event(type, local, panel.mapToGlobal(QPointF(inPanel)), Qt::LeftButton, buttons,
                    Qt::NoModifier);
  // Event timestamps are in milliseconds, so 1.0 becomes 1000 and 2.0 becomes 2000, whatever time
  // really passed between the calls.
  event.setTimestamp(static_cast<quint64>(seconds * 1000));
  // sendEvent() delivers before it returns, so the event can live on the stack and the caller sees
  // the control's direct reaction at once.
  QCoreApplication::sendEvent(&control, &event);
}

}  // namespace

bool run(std::span<const std::string> args) {
  if (args.empty()) return false;
  core::L10n::apply(core::ImeSettings::shared()->uiLanguage());
  FontProvider::shared().registerBundledFonts();
  const std::filesystem::path folder(args.front());
  std::error_code error;
  // A folder that already exists is no error; pictures of the same names in it are replaced.
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  return renderTheme(folder, false) && renderTheme(folder, true);
}

void previewNativeWindows() {
  core::L10n::apply(core::ImeSettings::shared()->uiLanguage());
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the positions are worked out in an assumed area of 1000 by 700 points.
  const QRect visible = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1000, 700);
  // Declared first so that the panels, and the views in them, go before
  // the models they draw.
  std::vector<std::unique_ptr<VoiceModel>> models;
  std::vector<std::unique_ptr<HudPreviewPanel>> panels;
  for (const bool dark : {false, true}) {
    const int column = dark ? 290 : 0;
    for (int row = 0; row < 3; ++row) {
      QSize size;
      auto content = previewRow(row, models, size);
      // Rows go down the screen from 100 points above its middle; the
      // screen's y axis points down.
      const int top = visible.center().y() - 100 + 85 * row - size.height();
      // Subtracting the height lines up the lower edges 85 points apart. Relative to the middle,
      // the pill (34 high) starts at -134 and the voice panels (48 high) at -63 and 22. The dark
      // column sits 290 points to the right of the light one.
      auto panel =
          std::make_unique<HudPreviewPanel>(QRect(QPoint(visible.center().x() - 260 + column, top), size));
      panel->setWindowTitle(dark ? QStringLiteral("HUD 深色") : QStringLiteral("HUD 浅色"));
      panel->setPalette(
          ZaRI::appearancePalette(dark ? core::AppearanceMode::dark : core::AppearanceMode::light));
      auto* layout = new QVBoxLayout(panel.get());
      layout->setContentsMargins(0, 0, 0, 0);
      // Adding the content to the layout makes it a child of the panel, which deletes it from then
      // on; hence the release().
      layout->addWidget(content.release());
      panel->show();
      panels.push_back(std::move(panel));
    }
  }
  // Capturing `panels` by reference holds because exec() below keeps this function, and so the
  // vector, alive until the timer calls quit().
  QTimer::singleShot(std::chrono::seconds(90), qApp, [&panels] {
    for (auto& panel : panels) panel->hide();
    QCoreApplication::quit();
  });
  QApplication::exec();
}

bool verifyHeldLifecycle(std::ostream& out) {
  VoiceModel model;
  model.setStatus(core::L10n::t("menu.voice"));
  int start = 0;
  int stop = 0;
  VoicePanelView::Callbacks callbacks;
  // The callbacks play the voice session: each counts its call and moves the model to the next
  // phase, as the view would see it in use. Because the phase changes while the button is held,
  // the test can tell whether the view kept its control.
  callbacks.onStart = [&] {
    ++start;
    model.setPhase(Phase::recording);
    model.setStatus(core::L10n::t("voice.status.listening"));
  };
  callbacks.onStop = [&] {
    ++stop;
    model.setPhase(Phase::finishing);
  };
  VoicePanelView view(model, std::move(callbacks), std::nullopt);
  // Declared after the view and so destroyed before it. In the other order the host's window would
  // delete the view as its child, although it lives on the stack.
  OffscreenHost host(view, {280, 48}, false);
  platform::runMainLoopFor(std::chrono::milliseconds(150));

  NativeVoiceHoldControl* const control = findHoldControl(view);
  if (control == nullptr) return false;
  sendMouse(QEvent::MouseButtonPress, *control, view, {220, 24}, Qt::LeftButton, 1.0);
  // Gives the view time to react to the recording phase; a control replaced in that update is then
  // noticed by the pointer comparison below.
  platform::runMainLoopFor(std::chrono::milliseconds(200));
  if (findHoldControl(view) != control || start != 1 || model.phase() != Phase::recording) return false;

  // Outside the control, and twice: the second release must change nothing.
  for (int release = 0; release < 2; ++release)
    sendMouse(QEvent::MouseButtonRelease, *control, view, {-40, -40}, Qt::NoButton, 2.0);
  out << "voice HUD held control retained; start=" << start << " stop=" << stop
      << " phase=" << phaseName(model.phase()) << '\n';
  // Two releases were sent, so a control that acted on both would leave `stop` at 2 and fail here.
  return stop == 1 && model.phase() == Phase::finishing;
}

}  // namespace tolv::app::HudRenderer
