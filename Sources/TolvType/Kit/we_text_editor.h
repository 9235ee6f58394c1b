#pragma once

#include <functional>

#include <QTextEdit>

#include "TolvType/Kit/we_binding.h"
#include "TolvType/Kit/we_field_chrome.h"

namespace tolv::app {

class MarkedTextTracker;
class WeText;

// The plain-text view inside the kit's editor. It reports keyboard focus
// changes, and can take focus by itself the first time it is shown in a
// window.
class FocusTextView final : public QTextEdit {
 public:
  explicit FocusTextView(QWidget* parent = nullptr);

  std::function<void(bool)> onFocusChange;
  // Take focus once, on a later turn, the first time the view is shown.
  bool focusOnWindow = false;

  // Replaces the whole text, keeping the insets of the text.
  void replaceText(const QString& text);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyInsets();
};

// The kit's multi-line editor: the field chrome around a plain-text view
// that wraps at its width and scrolls vertically with the thin scroller,
// with the placeholder at the first line while the text is empty. Typing
// flows to the binding and outside changes of the binding flow to the view
// (the caret stays where it was, or at the end of a shorter text); neither
// direction acts while an input method composes in the view. The chrome
// shows focus one main-queue turn after the view gains or loses it.
class WeTextEditor final : public WeFieldChrome {
 public:
  struct Options {
    QString label = {};  // the accessible label; the placeholder when empty
    qreal fontSize = 13;
    qreal minHeight = 60;
    qreal maxHeight = 200;
    bool autoFocus = false;
  };

  WeTextEditor(QString placeholder, WeBinding<QString> text, Options options, QWidget* parent = nullptr);

  FocusTextView* textView() const { return view_; }
  WeText* placeholder() const { return placeholder_; }
  bool hasMarkedText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Brings the view up to date with the binding (the update of the view).
  void showText();
  // Takes the view's text into the binding (the text-change delegate).
  void takeText();

  QString placeholderText_;
  WeBinding<QString> text_;
  Options options_;
  FocusTextView* view_;
  WeText* placeholder_;
  MarkedTextTracker* marked_;
};

}  // namespace tolv::app
