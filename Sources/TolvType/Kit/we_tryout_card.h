#pragma once

#include <memory>

#include "TolvType/Kit/we_binding.h"
#include "TolvType/Kit/we_card.h"

namespace tolv::app {

class WeButton;
class WeTextField;

// A card in which the user tries typing with the input method: a title line
// (a text cursor symbol in the accent and "Try typing here") over a text
// field. While the field holds text a compact Clear button ends the title
// line; clicking it empties the field. The text belongs to the card and is
// never saved; it starts empty.
class WeTryoutCard final : public WeCard {
 public:
  explicit WeTryoutCard(QWidget* parent = nullptr);

  QString text() const { return text_->value(); }
  WeTextField* field() const { return field_; }
  WeButton* clearButton() const { return clear_; }

 private:
  std::shared_ptr<WeState<QString>> text_ = std::make_shared<WeState<QString>>();
  WeTextField* field_;
  WeButton* clear_;
};

}  // namespace tolv::app
