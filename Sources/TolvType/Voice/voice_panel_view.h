#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace tolv::app {

class HudText;
class NativeVoiceHoldControl;
class VoiceModel;
class VoiceWaveform;
class WeSpinner;

// The voice HUD's content: one row with what the session does (level bars,
// a spinner or a symbol), the status line, the hold-to-talk or stop button
// and the close button, and, after a failure, a row with the message and
// its action. It redraws from its model on every change. Main thread only.
class VoicePanelView final : public QWidget {
 public:
  // Any may be left out.
  struct Callbacks {
    std::function<void()> onStart{};        // the hold-to-talk button was pressed
    std::function<void()> onStop{};         // ... and released
    std::function<void()> onCancel{};       // the close button
    std::function<void()> onToggle{};       // the stop button
    std::function<void()> onErrorAction{};  // the failure's action button
  };

  // `reducedMotion`, when given, overrides the desktop's wish
  // (`systemReducesMotion`) for the bars. The model outlives the view.
  VoicePanelView(
      VoiceModel& model, Callbacks callbacks, std::optional<bool> reducedMotion,
      std::function<bool()> systemReducesMotion = [] { return false; }, QWidget* parent = nullptr);
  ~VoicePanelView() override;

  // The status line's text for the model's phase; a failure's own text goes
  // to the second row.
  static std::string status(const VoiceModel& model);
  // The panel's width for the model's state: the status line's width plus
  // room for the other items, within bounds per phase.
  static qreal panelWidth(const VoiceModel& model);

  // The parts the tests look at.
  NativeVoiceHoldControl* holdControl() const { return holdControl_; }
  QWidget* stopButton() const { return stopButton_; }
  QWidget* closeButton() const { return closeButton_; }
  QWidget* buttonArea() const { return buttonArea_; }
  QWidget* errorRow() const { return errorRow_; }
  QWidget* errorMessage() const { return errorMessage_; }
  QWidget* errorActionButton() const { return errorAction_; }
  VoiceWaveform* waveform() const { return waveform_; }
  const HudText* statusLine() const { return statusLine_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  void refreshStatusLine(const std::string& text);
  void refreshErrorRow();

  VoiceModel& model_;
  Callbacks callbacks_;
  std::optional<bool> reducedMotion_;
  std::function<bool()> systemReducesMotion_;
  QWidget* mainRow_ = nullptr;
  QHBoxLayout* mainLayout_ = nullptr;
  VoiceWaveform* waveform_ = nullptr;
  WeSpinner* spinner_ = nullptr;
  QWidget* symbol_ = nullptr;
  HudText* statusLine_ = nullptr;
  QWidget* buttonArea_ = nullptr;
  NativeVoiceHoldControl* holdControl_ = nullptr;
  QWidget* stopButton_ = nullptr;
  QWidget* closeButton_ = nullptr;
  QWidget* errorRow_ = nullptr;
  QHBoxLayout* errorLayout_ = nullptr;
  QWidget* errorMessage_ = nullptr;
  QWidget* errorAction_ = nullptr;
  std::string shownError_;
  std::optional<int> shownErrorAction_;
};

// The voice HUD's window: a borderless floating panel over every workspace
// that never becomes the key or main window and never activates the
// program.
class VoiceOverlayPanel final : public QWidget {
 public:
  VoiceOverlayPanel();

  // Called when the panel is closed.
  std::function<void()> onClose;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace tolv::app
