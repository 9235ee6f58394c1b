#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "TolvType/Kit/kit_accessibility.h"

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

// The press-and-hold microphone button: a left press on it starts dictation
// (`onStart`), releasing the button anywhere in the application's windows
// ends it (`onStop`, the one current at the press). A press made under an
// older cancellation generation of the host, or one the host cancels by
// disabling the control, ends silently. Never takes the keyboard focus.
// Main thread only.
class NativeVoiceHoldControl final : public QWidget, public KitAccessible {
 public:
  struct Press {
    std::uint64_t id = 0;
    double timestamp = 0;  // of the mouse-down, in seconds
    std::uint64_t cancellation = 0;
    std::function<void()> onStop;
  };

  explicit NativeVoiceHoldControl(QWidget* parent = nullptr);
  ~NativeVoiceHoldControl() override;

  const std::string& label() const { return label_; }
  void setLabel(std::string label);
  std::uint64_t cancellation() const { return cancellation_; }
  void setCancellation(std::uint64_t cancellation) { cancellation_ = cancellation; }
  void setOnStart(std::function<void()> onStart) { onStart_ = std::move(onStart); }
  void setOnStop(std::function<void()> onStop) { onStop_ = std::move(onStop); }

  bool isPressed() const { return press_.has_value(); }
  bool isHovered() const { return hovered_; }
  bool monitorsRelease() const { return releaseMonitor_ != nullptr; }
  // Ends the press without `onStop`: the host decides about its dictation.
  void cancelPress();

  // "Push to Talk" in the interface language, followed by the voice
  // shortcut's keys unless that shortcut is disabled.
  static std::string hintText(const core::ImeSettings& settings);

  // Assistive technologies see a button named by the label; a press needs
  // the mouse held, so it offers no action of its own.
  QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
  QString accessibleTitle() const override { return QString::fromStdString(label_); }

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  class ReleaseMonitor;

  // The release test shared by the control and its monitor.
  void release(QMouseEvent& event, std::optional<std::uint64_t> monitoredPress);
  void setHovered(bool hovered);
  // A move into another window, or out of one, voids the press and the hover.
  void windowMayHaveChanged();

  std::string label_;
  std::uint64_t cancellation_ = 0;
  std::uint64_t sequence_ = 0;
  std::optional<Press> press_;
  std::unique_ptr<ReleaseMonitor> releaseMonitor_;
  bool hovered_ = false;
  QPointer<QWidget> window_;
  std::function<void()> onStart_ = [] {};
  std::function<void()> onStop_ = [] {};
};

// What the panel asks of its hold-to-talk button on every update; pushed
// into the control by `apply`.
struct VoiceHoldControl {
  std::string title;
  bool enabled = true;
  std::uint64_t cancelGeneration = 0;
  std::function<void()> onStart;
  std::function<void()> onStop;

  // A control of zero size under `parent`, already updated.
  NativeVoiceHoldControl* make(QWidget* parent) const;
  // A changed generation or a disabled control first voids the running press.
  void apply(NativeVoiceHoldControl& control) const;
};

}  // namespace tolv::app
