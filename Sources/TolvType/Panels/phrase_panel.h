#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Phrases/user_phrase.h"
#include "TolvType/Panels/non_activating_tool_panel.h"
#include "TolvType/Panels/tool_list_navigation.h"

namespace tolv::core {
class PhraseStore;
}  // namespace tolv::core

namespace tolv::app {

// The floating picker of the user's saved phrases: a pick writes the phrase
// into the client that had the keyboard when the panel opened. From it the
// user also saves the selected (or copied) text as a phrase, pins, deletes
// and edits phrases. The rows are read from the store afresh at every show,
// redraw and key, and a visible panel redraws when the store changes.
// Main thread only.
class PhrasePanel final : public NonActivatingToolPanel {
 public:
  // What the panel reaches beyond the tool panel's services.
  struct Services {
    core::PhraseStore* store = nullptr;
    platform::NotificationCenter* center = nullptr;
    // The client's selected text, cut to the given UTF-16 length; empty
    // without a live controller, a selection or with secure input.
    std::function<std::string(int maxLength)> selectedText;
    // The plain text on the clipboard; empty without one.
    std::function<std::string()> clipboardText;
    std::function<void(const std::string& hint)> flash;
    std::function<bool()> latinModeOn;
    // Opens the settings window on the phrases page, with the edit sheet of
    // the given phrase when there is one.
    std::function<void(const std::optional<core::UserPhrase>& editing)> openPhrasesPage;

    static Services standard();
  };

  static constexpr int kSelectionLength = 500;

  static PhrasePanel& shared();

  PhrasePanel(Environment environment, Services services);
  ~PhrasePanel() override;

  void show() override;
  bool handleKeyDown(const platform::InputMethodEvent& event) override;
  // Stores the trimmed selection, else the trimmed clipboard text, as a new
  // phrase; true when stored.
  bool addFromSelectionOrClipboard();
  void refreshIfVisible();
  // Adds the presets of the current language once per user.
  void seedPresetsIfNeeded();

  ToolListNavigation& navigation() { return navigation_; }

 protected:
  QWidget* makeContent() override;
  QWidget* makeTitleAccessory() override;

 private:
  std::vector<core::UserPhrase> orderedPhrases() const;
  // The rows now, given to the navigation.
  std::vector<core::UserPhrase> reloadNavigation(bool resetSelection);
  void pick(const core::UserPhrase& phrase, const PanelPickDelivery::PickAction& action);
  void edit(const core::UserPhrase& phrase);
  std::string currentLanguageCode() const;

  std::shared_ptr<core::ImeSettings> settings_;
  platform::Scheduler* mainQueue_;
  Services services_;
  ToolListNavigation navigation_;
  platform::NotificationCenter::ObserverId storeObserver_{};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tolv::app
