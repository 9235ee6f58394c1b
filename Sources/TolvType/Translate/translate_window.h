#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

class QWidget;

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

enum class ActivationPolicy;
class PanelChrome;
class PanelChromeWindow;
class ResultDestination;
class TranslateModel;

// The one translation window of the input-method process: the panel frame
// around the translation view, floating above the other windows. Each time
// it comes up from hidden it captures where the user was typing and what was
// selected there, so that the translation can be inserted in that place; a
// successful insertion closes it. It remembers its frame across launches.
// Main thread only.
class TranslateWindow final : public QObject {
 public:
  // Where the user was typing, and the text selected there (empty for none).
  struct CapturedClient {
    std::shared_ptr<ResultDestination> destination;
    std::string selection;
  };

  // What the window asks of the application around it.
  struct Environment {
    std::shared_ptr<core::ImeSettings> settings;
    // Records the application in front, to give the focus back to.
    std::function<void()> rememberFrontmostApp;
    // The client in front; none when nothing can take a translation.
    std::function<std::optional<CapturedClient>()> captureClient;
    std::function<void(ActivationPolicy)> setActivationPolicy;
    // The translation view of the model.
    std::function<QWidget*(TranslateModel&)> makeContent;
  };

  static constexpr int kWidth = 680;
  static constexpr int kHeight = 560;
  static constexpr int kMinimumWidth = 560;
  static constexpr int kMinimumHeight = 440;

  // Created on first use, with a model over the process's services; never
  // destroyed.
  static TranslateWindow& shared();

  // Creates no window yet; a successful insertion of `model` closes it.
  TranslateWindow(std::unique_ptr<TranslateModel> model, Environment environment);
  ~TranslateWindow() override;

  // Brings the window to the front, creating it the first time. From hidden
  // it prepares the model for the client in front; a visible window keeps
  // its input, result and destination.
  void show();

  TranslateModel& model() const { return *model_; }
  // None before the first show; afterwards kept, hidden while closed.
  PanelChromeWindow* window() const { return window_.get(); }
  PanelChrome* chrome() const { return chrome_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createWindow();
  void place();
  void storeFrame();
  void windowWillClose();

  std::unique_ptr<TranslateModel> model_;
  Environment environment_;
  std::unique_ptr<PanelChromeWindow> window_;
  PanelChrome* chrome_ = nullptr;  // owned by the window
};

}  // namespace tolv::app
