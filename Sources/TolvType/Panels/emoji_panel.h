#pragma once

#include <string>
#include <vector>

#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "Platform/Notifications/notification_center.h"
#include "TolvType/Panels/emoji_grid_keyboard.h"
#include "TolvType/Panels/non_activating_tool_panel.h"

namespace tolv::core {
class EmojiRecents;
}  // namespace tolv::core

namespace tolv::app {

// The floating picker of emoji, symbols and kaomoji: one catalog category,
// the recently used emoji, the symbols or the kaomoji at a time, or the
// catalog's emoji whose keywords match a search. A pick writes the item into
// the client that had the keyboard when the panel opened; an accepted emoji
// pick goes to the front of the recents. The page and the search text stay
// across showings. Main thread only.
class EmojiPanel final : public NonActivatingToolPanel {
 public:
  struct Services {
    core::EmojiRecents* recents = nullptr;
    platform::NotificationCenter* center = nullptr;

    static Services standard();
  };

  // What the panel shows while nothing is searched.
  struct Page {
    enum class Kind { recents, emoji, symbols, kaomoji };
    Kind kind = Kind::emoji;
    int category = 0;  // for `emoji`: a position in the catalog's categories
    bool operator==(const Page&) const = default;
  };

  static EmojiPanel& shared();

  EmojiPanel(Environment environment, Services services);
  ~EmojiPanel() override;

  bool handleKeyDown(const platform::InputMethodEvent& event) override;

  EmojiGridKeyboard& keyboard() { return keyboard_; }
  const Page& page() const { return page_; }
  void setPage(Page page);
  // As typed into the search field.
  void setQuery(const std::string& query);

 protected:
  QWidget* makeContent() override;

 private:
  void pick(const std::string& item, bool remember);
  // The tab bar, the page or the search results under the search field.
  void showBody();
  QWidget* makeTabs();
  QWidget* makeGrid(std::vector<std::string> items, int columns, const QFont& font, bool remember);
  QWidget* makeMessage(const std::string& text);

  Services services_;
  EmojiGridKeyboard keyboard_;
  Page page_;
  std::string query_;
  std::vector<std::string> recents_;
  PanelPickDelivery::PickAction recordingPick_;
  PanelPickDelivery::PickAction plainPick_;
  // Owned by the content, which the base replaces.
  QPointer<QLineEdit> search_;
  QPointer<QVBoxLayout> body_;
  platform::NotificationCenter::ObserverId recentsObserver_{};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tolv::app
