#pragma once

#include <functional>

#include "TolvType/Kit/we_binding.h"
#include "TolvType/Kit/we_field_chrome.h"

class QLineEdit;

namespace tolv::app {

class MarkedTextTracker;
class WeText;

// The kit's one-line text field: the field chrome around a borderless line
// edit, with the placeholder under it while the text is empty and an
// optional trailing accessory (a small button). The text and the
// placeholder are each set in the font of their own script. A click anywhere
// on the chrome focuses the edit; Return runs `onSubmit`. While an input
// method composes in the field the binding keeps the text from before the
// composition, and a new value of the binding waits until it ends.
class WeTextField final : public WeFieldChrome {
 public:
  struct Options {
    QString label = {};  // the accessible label; the placeholder when empty
    qreal fontSize = 13;
    std::function<void()> onSubmit = {};
    QWidget* accessory = nullptr;
  };

  WeTextField(QString placeholder, WeBinding<QString> text, Options options, QWidget* parent = nullptr);

  QLineEdit* lineEdit() const { return edit_; }
  WeText* placeholder() const { return placeholder_; }
  bool hasMarkedText() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showText();
  void takeText(const QString& text);

  QString placeholderText_;
  WeBinding<QString> text_;
  Options options_;
  QLineEdit* edit_;
  WeText* placeholder_;
  MarkedTextTracker* marked_;
};

}  // namespace tolv::app
