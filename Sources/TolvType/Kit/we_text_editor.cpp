/*
 * Joins a plain-text editing view to a string binding, with a placeholder label laid over it.
 * Edits go out through `takeText` and outside changes come in through `showText`; each compares
 * before it writes, which ends the round trip a change would otherwise start. While an input
 * method holds marked text, neither direction copies anything, and losing the focus tries
 * `takeText` once more. Focus changes reach the surrounding chrome through a queue.
 */
#include "TolvType/Kit/we_text_editor.h"

#include <algorithm>

#include <QPointer>
#include <QTextFrame>
#include <QVBoxLayout>

#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_queue.h"
#include "TolvType/Kit/marked_text_tracker.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/we_text_scroller.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"

namespace tolv::app {
namespace {

// Where the first line of text starts: the placeholder sits there too.
constexpr int kInsetX = 10;
constexpr int kInsetY = 7;

}  // namespace

FocusTextView::FocusTextView(QWidget* parent) : QTextEdit(parent) {
  setFrameShape(QFrame::NoFrame);
  setAcceptRichText(false);
  setUndoRedoEnabled(true);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBar(new WeTextScroller(Qt::Vertical));
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  applyInsets();
}

void FocusTextView::applyInsets() {
  // The document margin is one value for all sides, so it is zeroed and the differing insets go on
  // the root frame.
  document()->setDocumentMargin(0);
  QTextFrameFormat format = document()->rootFrame()->frameFormat();
  format.setLeftMargin(kInsetX);
  format.setRightMargin(kInsetX);
  format.setTopMargin(kInsetY);
  format.setBottomMargin(kInsetY);
  document()->rootFrame()->setFrameFormat(format);
}

// `setPlainText` discards the old contents with their frame format and undo history, so the insets
// must be applied again.
void FocusTextView::replaceText(const QString& text) {
  setPlainText(text);
  applyInsets();
}

void FocusTextView::focusInEvent(QFocusEvent* event) {
  QTextEdit::focusInEvent(event);
  if (onFocusChange) onFocusChange(true);
}

void FocusTextView::focusOutEvent(QFocusEvent* event) {
  QTextEdit::focusOutEvent(event);
  if (onFocusChange) onFocusChange(false);
}

void FocusTextView::showEvent(QShowEvent* event) {
  QTextEdit::showEvent(event);
  if (!focusOnWindow) return;
  // Cleared at the first show, so that showing the view again does not pull the focus back.
  focusOnWindow = false;
  // By the time this runs the view may be gone, hidden with its window or moved to another one;
  // the guarded pointers and the comparison cover those cases.
  kitQueue().post([view = QPointer(this), window = QPointer(window())] {
    if (view && window && view->window() == window && window->isVisible())
      view->setFocus(Qt::OtherFocusReason);
  });
}

void FocusTextView::paintEvent(QPaintEvent* event) {
  applyTextInk(*this);
  QTextEdit::paintEvent(event);
}

WeTextEditor::WeTextEditor(QString placeholder, WeBinding<QString> text, Options options, QWidget* parent)
    : WeFieldChrome(parent),
      placeholderText_(std::move(placeholder)),
      text_(std::move(text)),
      options_(std::move(options)) {
  setMinimumHeight(static_cast<int>(options_.minHeight));
  // A maximum below the minimum is raised to it: 80 and 60 give a fixed height of 80.
  setMaximumHeight(static_cast<int>(std::max(options_.minHeight, options_.maxHeight)));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  view_ = new FocusTextView;
  view_->setAccessibleName(options_.label.isEmpty() ? placeholderText_ : options_.label);
  view_->focusOnWindow = options_.autoFocus;
  view_->onFocusChange = [this](bool focused) {
    // A composition that ended without a final commit leaves its text.
    if (!focused) takeText();
    // The editor may be destroyed before the queue runs, hence the guarded pointer.
    kitQueue().post([editor = QPointer(this), focused] {
      if (editor) editor->setChromeFocused(focused);
    });
  };
  // Filled before `textChanged` is connected: `takeText` uses the placeholder and the tracker,
  // which do not exist yet.
  view_->replaceText(text_.get());
  stack->addWidget(view_);
  marked_ = new MarkedTextTracker(view_);

  placeholder_ =
      new WeText(placeholderText_, ZaRI::preferredFont(placeholderText_.toStdString(), options_.fontSize),
                 &ZaRI::ShellPalette::textSecondary, this);
  // Clicks pass through to the view underneath, so the placeholder does not get in the way of
  // placing the caret.
  placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
  placeholder_->setAccessibleHidden(true);
  placeholder_->setContentsMargins(kInsetX, kInsetY, kInsetX, 0);
  placeholder_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
  placeholder_->raise();

  connect(view_, &QTextEdit::textChanged, this, [this] { takeText(); });
  text_.observe(this, [this] { showText(); });
  // The view already holds the text; this first call settles the font and whether the placeholder
  // shows.
  showText();
}

bool WeTextEditor::hasMarkedText() const { return marked_->hasMarkedText(); }

void WeTextEditor::showText() {
  const QString text = text_.get();
  // When the change came from typing here the texts are equal, and skipping the replacement keeps
  // the caret and the undo history. Replacing during a composition would disrupt it.
  if (view_->toPlainText() != text && !hasMarkedText()) {
    const int location = view_->textCursor().position();
    view_->replaceText(text);
    QTextCursor cursor = view_->textCursor();
    // The caret stays at its old offset where the new text reaches that far: from 12 in a text of
    // 5 it moves to 5.
    cursor.setPosition(std::min(location, static_cast<int>(text.size())));
    view_->setTextCursor(cursor);
  }
  const QFont font = ZaRI::preferredFont(view_->toPlainText().toStdString(), options_.fontSize);
  if (view_->font() != font) view_->setFont(font);
  placeholder_->setVisible(view_->toPlainText().isEmpty());
}

void WeTextEditor::takeText() {
  const QString now = view_->toPlainText();
  placeholder_->setVisible(now.isEmpty());
  // The placeholder is updated even during a composition, but the binding and the font wait until
  // it is over.
  if (hasMarkedText()) return;
  // Observers may call `showText` from within this call; it finds the view's text equal and leaves
  // it alone.
  if (now != text_.get()) text_.set(now);
  const QFont font = ZaRI::preferredFont(now.toStdString(), options_.fontSize);
  if (view_->font() != font) view_->setFont(font);
}

void WeTextEditor::resizeEvent(QResizeEvent* event) {
  WeFieldChrome::resizeEvent(event);
  // The placeholder is not in the layout, so it is sized by hand; its contents margins line it up
  // with the first line of text.
  placeholder_->setGeometry(rect());
}

}  // namespace tolv::app
