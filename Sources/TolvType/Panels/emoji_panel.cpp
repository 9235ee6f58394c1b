#include "TolvType/Panels/emoji_panel.h"

#include <algorithm>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Catalogs/emoji_data.h"
#include "TolvCore/Catalogs/emoji_recents.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Panels/glyph_filter.h"
#include "TolvType/Panels/navigable_emoji_grid.h"
#include "TolvType/Panels/tool_cell.h"
#include "TolvType/Panels/tool_list_row.h"

namespace tolv::app {
namespace {

using platform::InputMethodEvent;

constexpr QSize kContentSize{420, 360};
constexpr std::uint32_t kDeviceIndependentModifiers = 0xFFFF0000;
constexpr int kWideColumns = 4;
constexpr int kColumns = 10;

std::vector<std::string> strings(std::span<const std::string_view> items) {
  return {items.begin(), items.end()};
}

int graphemes(const std::string& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, QString::fromStdString(text));
  int count = 0;
  while (finder.toNextBoundary() != -1) ++count;
  return count;
}

}  // namespace

EmojiPanel::Services EmojiPanel::Services::standard() {
  return {&core::EmojiRecents::shared(), &platform::NotificationCenter::local()};
}

EmojiPanel& EmojiPanel::shared() {
  static auto* const panel = new EmojiPanel(Environment::standard(), Services::standard());
  return *panel;
}

EmojiPanel::EmojiPanel(Environment environment, Services services)
    : NonActivatingToolPanel("panel.emoji.title", kContentSize, std::move(environment)),
      services_(services),
      recents_(services_.recents->list()) {
  keyboard_.display({}, 1, true);
  recentsObserver_ = services_.center->addObserver(
      std::string(core::EmojiRecents::didChangeNotification), nullptr,
      [this, alive = std::weak_ptr<bool>(alive_)](const platform::Notification&) {
        if (!alive.lock()) return;
        recents_ = services_.recents->list();
        if (page_.kind == Page::Kind::recents && body_ != nullptr) showBody();
      });
}

EmojiPanel::~EmojiPanel() {
  *alive_ = false;
  services_.center->removeObserver(recentsObserver_);
}

bool EmojiPanel::handleKeyDown(const InputMethodEvent& event) {
  using Field = EmojiGridKeyboard::SearchField;
  Field field = Field::notFocused;
  if (search_ != nullptr && search_->hasFocus()) field = Field::focused;
  return keyboard_.handleKeyDown(event.keyCode, event.modifierFlags & kDeviceIndependentModifiers, field,
                                 [this](const std::string& item, bool remember) { pick(item, remember); });
}

void EmojiPanel::pick(const std::string& item, bool remember) {
  const auto& action = remember ? recordingPick_ : plainPick_;
  if (action) action(item);
}

void EmojiPanel::setPage(Page page) {
  page_ = page;
  if (body_ != nullptr) showBody();
}

void EmojiPanel::setQuery(const std::string& query) {
  query_ = query;
  if (search_ != nullptr && search_->text().toStdString() != query)
    search_->setText(QString::fromStdString(query));
  if (body_ != nullptr) showBody();
}

QWidget* EmojiPanel::makeContent() {
  const std::weak_ptr<bool> alive = alive_;
  recordingPick_ = makePickAction([this, alive](const std::string& text) {
    if (alive.lock()) services_.recents->note(text);
  });
  plainPick_ = makePickAction([](const std::string&) {});
  auto* content = new QWidget;
  content->setLayoutDirection(core::L10n::current().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 2, 0, 0);
  layout->setSpacing(6);
  search_ = new QLineEdit(QString::fromStdString(query_));
  search_->setPlaceholderText(QString::fromStdString(core::L10n::t("emoji.searchPlaceholder")));
  QFont font = search_->font();
  font.setPointSizeF(12);
  search_->setFont(font);
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(12, 0, 12, 0);
  searchRow->addWidget(search_);
  layout->addLayout(searchRow);
  QObject::connect(search_, &QLineEdit::textChanged, content, [this, alive](const QString& text) {
    if (alive.lock()) setQuery(text.toStdString());
  });
  body_ = new QVBoxLayout;
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(6);
  layout->addLayout(body_, 1);
  showBody();
  return content;
}

void EmojiPanel::showBody() {
  while (QLayoutItem* item = body_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const bool searching = !core::trimmingSpacesAndTabs(query_).empty();
  if (!searching) body_->addWidget(makeTabs());
  QWidget* page = nullptr;
  if (searching) {
    auto results =
        core::EmojiData::search(query_, core::EmojiData::kPanelSearchLimit,
                                [](std::string_view emoji) { return GlyphFilter::renderable(emoji, true); });
    page = results.empty()
               ? makeMessage(core::L10n::t("emoji.noMatch", query_))
               : makeGrid(std::move(results), kColumns, FontProvider::shared().emojiCTFont(22), true);
  } else {
    switch (page_.kind) {
      case Page::Kind::recents: {
        const bool wide = std::any_of(recents_.begin(), recents_.end(),
                                      [](const std::string& item) { return graphemes(item) > 2; });
        page = recents_.empty()
                   ? makeMessage(core::L10n::t("emoji.recentEmpty", std::to_string(core::EmojiRecents::cap)))
                   : makeGrid(recents_, wide ? kWideColumns : kColumns,
                              FontProvider::shared().emojiCTFont(20), true);
        break;
      }
      case Page::Kind::emoji: {
        const auto& categories = core::EmojiData::categories();
        const auto& category = categories[static_cast<std::size_t>(
            std::clamp(page_.category, 0, static_cast<int>(categories.size()) - 1))];
        const std::string key = "emoji." + std::string(core::rawValue(category.id));
        page = makeGrid(GlyphFilter::filter(key, category.emojis, true), kColumns,
                        FontProvider::shared().emojiCTFont(22), true);
        break;
      }
      case Page::Kind::symbols:
        page = makeGrid(GlyphFilter::filter("symbols", strings(core::EmojiData::symbols()), false), kColumns,
                        kitSystemFont(18, QFont::Normal), false);
        break;
      case Page::Kind::kaomoji:
        page = makeGrid(GlyphFilter::filter("kaomoji", strings(core::EmojiData::kaomoji()), false),
                        kWideColumns, kitSystemFont(13, QFont::Normal), false);
        break;
    }
  }
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(page);
  scroll->viewport()->setAutoFillBackground(false);
  body_->addWidget(scroll, 1);
}

QWidget* EmojiPanel::makeTabs() {
  auto* bar = new QWidget;
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(10, 0, 10, 0);
  layout->setSpacing(2);
  const std::weak_ptr<bool> alive = alive_;
  // The emoji tabs in the emoji font, the symbols and kaomoji tabs in the
  // system font, all of 15 points.
  const auto tab = [&](const QString& title, const QFont& font, Page page) {
    auto* button = new ToolCell(title, font, [this, alive, page] {
      if (alive.lock()) setPage(page);
    });
    button->setCheckable(true);
    button->setChecked(page_ == page);
    layout->addWidget(button);
  };
  const QFont emoji = FontProvider::shared().emojiCTFont(15);
  const QFont text = kitSystemFont(15, QFont::Normal);
  tab(QStringLiteral("\U0001F550"), emoji, {Page::Kind::recents, 0});
  const auto& categories = core::EmojiData::categories();
  for (int index = 0; index < static_cast<int>(categories.size()); ++index) {
    tab(QString::fromUtf8(categories[static_cast<std::size_t>(index)].icon()), emoji,
        {Page::Kind::emoji, index});
  }
  tab(QStringLiteral("\u7B26"), text, {Page::Kind::symbols, 0});
  tab(QStringLiteral("(^_^)"), text, {Page::Kind::kaomoji, 0});
  layout->addStretch();
  // Tabs keep their width: those beyond the panel's edge scroll into view.
  bar->setMinimumWidth(bar->sizeHint().width());
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->setWidget(bar);
  scroll->setFixedHeight(bar->sizeHint().height());
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

QWidget* EmojiPanel::makeGrid(std::vector<std::string> items, int columns, const QFont& font, bool remember) {
  // The keys act on the new grid at once, before it is first painted.
  keyboard_.display(items, columns, remember);
  const std::weak_ptr<bool> alive = alive_;
  auto* grid = new NavigableEmojiGrid(std::move(items), columns, remember, keyboard_,
                                      [this, font, remember, alive](const std::string& item) -> QWidget* {
                                        return new ToolCell(QString::fromStdString(item), font,
                                                            [this, item, remember, alive] {
                                                              if (alive.lock()) pick(item, remember);
                                                            });
                                      });
  grid->setContentsMargins(6, 6, 6, 6);
  return grid;
}

QWidget* EmojiPanel::makeMessage(const std::string& text) {
  // The arrows and Return are then the client's.
  keyboard_.display({}, 1, true);
  auto* message = ToolListRow::makeMessage(text);
  message->setContentsMargins(8, 8, 8, 8);
  message->setAlignment(Qt::AlignLeading | Qt::AlignTop);
  return message;
}

}  // namespace tolv::app
