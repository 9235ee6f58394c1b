#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "TolvCore/Service/ai_assistant.h"

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

enum class ActivationPolicy;
class AiPanelModel;
class AiPanelView;
class PanelChrome;
class PanelChromeWindow;
class ResultDestination;

// The AI assistant panel ("AI Toolbox"): a floating window in which the
// text the user was typing or had selected is translated or rewritten, and
// from which the result goes straight back into that client. Each time it
// comes up from hidden it takes the client's selection, or else the text
// before the caret, and captures where a result is to go; a successful
// insertion closes it. Its model, with the input, mode, action and languages,
// lives as long as the panel. Main thread only.
class AiPanel final : public QObject {
 public:
  // What the panel asks of the application around it.
  struct Environment {
    std::shared_ptr<core::ImeSettings> settings;
    // Records the application in front, to give the focus back to.
    std::function<void()> rememberFrontmostApp;
    // The client's selected text and the text before its caret, each at
    // most `maxLength` UTF-16 units; empty when there is no client to read.
    std::function<std::string(int maxLength)> selectedText;
    std::function<std::string(int maxLength)> textBeforeCursor;
    // Where a result is written; none when results stay in the panel.
    std::function<std::shared_ptr<ResultDestination>()> makeDestination;
    std::function<void(ActivationPolicy)> setActivationPolicy;
  };

  // How much client text the panel takes, in UTF-16 units.
  static constexpr int kMaterialLength = 500;
  static constexpr int kWidth = 520;
  static constexpr int kHeight = 500;
  static constexpr int kMinimumWidth = 440;
  static constexpr int kMinimumHeight = 400;

  // Created on first use, with a model over the process's services; never
  // destroyed.
  static AiPanel& shared();

  // Creates no window yet; a successful insertion of `model` closes it.
  AiPanel(std::unique_ptr<AiPanelModel> model, Environment environment);
  ~AiPanel() override;

  // Brings the panel to the front, creating it the first time. From hidden
  // it prepares the model for the client in front; a visible panel keeps its
  // input, result and running request. `action` chooses the writing action.
  void show(std::optional<core::AiAssistant::Action> action = std::nullopt);

  AiPanelModel& model() const { return *model_; }
  // None before the first show; afterwards kept, hidden while closed.
  PanelChromeWindow* window() const { return window_.get(); }
  PanelChrome* chrome() const { return chrome_; }
  AiPanelView* view() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createWindow();
  void windowWillClose();

  std::unique_ptr<AiPanelModel> model_;
  Environment environment_;
  std::unique_ptr<PanelChromeWindow> window_;
  PanelChrome* chrome_ = nullptr;  // owned by the window
};

}  // namespace tolv::app
