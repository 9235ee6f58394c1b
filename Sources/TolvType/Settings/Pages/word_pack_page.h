#pragma once

#include <string>

#include <QWidget>

#include "TolvType/Settings/WordPacks/word_pack_page_model.h"

namespace tolv::app {

class SettingsModel;

// The page of the downloadable word packs and the automatic hot-words
// update of one input language at a time: the offline note, the language,
// the hot-words switch and the list of packs with their download, update,
// delete and switch. Everything comes from the word-pack model and the
// offline-mode setting; the page keeps nothing of its own and reloads the
// model each time it is shown.
class WordPackPage final : public QWidget {
 public:
  // `model` is the window's model, for the settings and the confirmation.
  WordPackPage(WordPackPageModel& packs, SettingsModel& model, QWidget* parent = nullptr);

  // The row's name, followed by the withdrawn or the update mark.
  static std::string rowTitle(const WordPackPageModel::Row& row, bool retired, bool updatable);
  // "category · N entries", or the entry count alone.
  static std::string rowCaption(const WordPackPageModel::Row& row);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  QWidget* listCard();
  QWidget* packRow(const WordPackPageModel::Row& row);
  std::string shape() const;

  WordPackPageModel& packs_;
  SettingsModel& model_;
  std::string built_;
  QWidget* content_ = nullptr;
};

}  // namespace tolv::app
