/*
 * Checks how the single-line field and the multi-line editor stay in step with a shared text state
 * while a user types, composes with an input method or changes focus. Typed text goes to the state
 * at once, while marked text stays in the widget until it is committed. Changes made to the state
 * from outside show in the widget, except during a composition. The editor moves its focus and
 * chrome through the kit queue, so those tests must run the queue by hand before they look.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Kit/kit_queue.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/we_text_editor.h"
#include "TolvType/Kit/we_text_field.h"

namespace tolv::app {
namespace {

// Plays one step of an input method. A preedit without a commit string leaves marked text in the
// widget; an empty preedit with a commit string ends the composition and inserts that string at
// the caret.
void compose(QWidget* editor, const QString& preedit, const QString& commit = {}) {
  QInputMethodEvent event(preedit, {});
  event.setCommitString(commit);
  QApplication::sendEvent(editor, &event);
}

class TextFieldTest : public ::testing::Test {
 protected:
  void SetUp() override { core::testing::installBuildBundle(); }
  platform::ManualScheduler queue;
  ScopedKitQueue scope{queue};
  std::shared_ptr<WeState<QString>> text = std::make_shared<WeState<QString>>();
  // Declared last, so it is destroyed first and takes its child fields with it while the state and
  // the queue still exist.
  QWidget window;
};

TEST_F(TextFieldTest, PlaceholderShowsWhileTheTextIsEmpty) {
  WeTextField field("Search phrases", WeBinding<QString>::to(text), {});
  QLineEdit* edit = field.lineEdit();
  // isVisibleTo asks whether the placeholder would show if the field did, so the field need not be
  // on screen.
  EXPECT_TRUE(field.placeholder()->isVisibleTo(&field));
  QTest::keyClicks(edit, "ab");
  EXPECT_EQ(text->value(), "ab");
  EXPECT_FALSE(field.placeholder()->isVisibleTo(&field));
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(text->value(), "");
  EXPECT_TRUE(field.placeholder()->isVisibleTo(&field));
  // A new value of the binding shows in the field.
  text->set("outside");
  EXPECT_EQ(edit->text(), "outside");
}

TEST_F(TextFieldTest, MarkedTextNeverReachesTheBindingUntilCommitted) {
  text->set("a");
  WeTextField field("", WeBinding<QString>::to(text), {});
  QLineEdit* edit = field.lineEdit();
  edit->setCursorPosition(1);
  // Counted after the setup write, so the later comparison covers the composition only.
  const int writes = text->writeCount();

  compose(edit, "ni");
  EXPECT_TRUE(field.hasMarkedText());
  compose(edit, "nih");
  EXPECT_EQ(text->value(), "a");
  EXPECT_EQ(text->writeCount(), writes);

  // An outside change waits for the composition to end instead of cutting it.
  text->set("b");
  EXPECT_EQ(edit->text(), "a");

  // The commit goes in after the "a" still in the field, and the whole result is written back. The
  // "b" set in the meantime is therefore overwritten, not merged.
  compose(edit, "", "你");
  EXPECT_FALSE(field.hasMarkedText());
  EXPECT_EQ(text->value(), "a你");
}

TEST_F(TextFieldTest, ClickAnywhereFocusesAndReturnSubmits) {
  int submitted = 0;
  auto* accessory = new QWidget;
  accessory->setFixedSize(16, 16);
  auto* field = new WeTextField(
      "Name", WeBinding<QString>::to(text),
      {.label = "Phrase name", .onSubmit = [&] { ++submitted; }, .accessory = accessory}, &window);
  WeTextField plain("Name", WeBinding<QString>::to(text), {});
  // An accessory narrows the right margin from 10 to 4; the left margin stays at 10.
  EXPECT_EQ(field->layout()->contentsMargins(), QMargins(10, 0, 4, 0));
  EXPECT_EQ(plain.layout()->contentsMargins(), QMargins(10, 0, 10, 0));
  EXPECT_EQ(field->lineEdit()->accessibleName(), "Phrase name");
  EXPECT_EQ(plain.lineEdit()->accessibleName(), "Name");

  window.resize(300, 60);
  field->setGeometry(0, 0, 300, 40);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // x 2 lies in the 10-point left margin, outside the line edit, so the field itself takes the
  // click and must pass the focus on. The chrome is already focused on the next lines without a
  // turn of the queue, unlike in the editor.
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(field->lineEdit()->hasFocus());
  EXPECT_TRUE(field->isChromeFocused());
  QTest::keyClick(field->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(submitted, 1);
}

TEST_F(TextFieldTest, PlaceholderAndTextTakeTheirOwnScriptFonts) {
  WeTextField field("ᠬᠠᠢᠯᠲᠠ", WeBinding<QString>::to(text), {.fontSize = 15});
  EXPECT_EQ(QFontInfo(field.placeholder()->font()).family(), "Noto Sans Mongolian");
  // The font follows the script of the text shown, so a new value from the binding must choose it
  // again. The size given in the options has to survive that change.
  text->set("བོད");
  EXPECT_EQ(QFontInfo(field.lineEdit()->font()).family(), "Tibetan Machine Uni");
  EXPECT_EQ(field.lineEdit()->font().pixelSize(), 15);
}

TEST_F(TextFieldTest, EditorKeepsTheBindingAndTheCompositionApart) {
  WeTextEditor editor("Write here", WeBinding<QString>::to(text), {});
  FocusTextView* view = editor.textView();
  EXPECT_TRUE(editor.placeholder()->isVisibleTo(&editor));
  QTest::keyClicks(view, "hello");
  EXPECT_EQ(text->value(), "hello");
  EXPECT_FALSE(editor.placeholder()->isVisibleTo(&editor));

  compose(view, "sain");
  EXPECT_TRUE(editor.hasMarkedText());
  EXPECT_EQ(text->value(), "hello");
  text->set("replaced");
  EXPECT_EQ(view->toPlainText(), "hello") << "no outside change while composing";
  // The committed string begins with a space and lands after "hello". The outside value "replaced"
  // set during the composition is lost, as the write carries the editor's own text.
  compose(view, "", " ᠰᠠᠢᠨ");
  EXPECT_EQ(text->value(), "hello ᠰᠠᠢᠨ") << "the first unmarked change writes the whole text";
}

TEST_F(TextFieldTest, EditorKeepsTheCaretOnOutsideReplacement) {
  text->set("0123456789");
  WeTextEditor editor("", WeBinding<QString>::to(text), {});
  FocusTextView* view = editor.textView();
  QTextCursor cursor = view->textCursor();
  cursor.setPosition(6);
  view->setTextCursor(cursor);

  text->set("abcdefghijkl");  // longer: the caret stays at 6
  EXPECT_EQ(view->toPlainText(), "abcdefghijkl");
  EXPECT_EQ(view->textCursor().position(), 6);
  EXPECT_FALSE(view->textCursor().hasSelection());

  text->set("xyz");  // shorter: the caret goes to the end
  // The old position 6 is limited to the new length, 3.
  EXPECT_EQ(view->textCursor().position(), 3);

  cursor = view->textCursor();
  // Selects the "y" with the anchor at 1 and the caret at 2. Setting the text anew would drop this
  // selection, so an equal value must leave the document alone.
  cursor.setPosition(1);
  cursor.setPosition(2, QTextCursor::KeepAnchor);
  view->setTextCursor(cursor);
  text->set("xyz");  // the same text: neither text nor selection changes
  EXPECT_TRUE(view->textCursor().hasSelection());
}

TEST_F(TextFieldTest, EditorFocusesItselfOnceAndChromeFollowsALaterTurn) {
  auto* editor = new WeTextEditor("", WeBinding<QString>::to(text), {.autoFocus = true}, &window);
  auto* other = new QLineEdit(&window);
  other->move(0, 250);
  // Gives another widget the focus first, so that the editor's own request is what moves it later.
  other->setFocus();
  window.resize(300, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_FALSE(editor->textView()->hasFocus()) << "focus comes on a later turn";
  // Runs the posted focus request; until then the focus stays where the window put it.
  queue.runPending();
  EXPECT_TRUE(editor->textView()->hasFocus());
  EXPECT_TRUE(editor->isChromeFocused());

  other->setFocus();
  EXPECT_TRUE(editor->isChromeFocused()) << "the chrome follows on a later turn";
  queue.runPending();
  EXPECT_FALSE(editor->isChromeFocused());

  // Shown again in another window: no second auto focus.
  QWidget second;
  // The second window now owns the editor and deletes it at the end of the test. The automatic
  // focus was used up in the first window, so running the queue again must not repeat it.
  editor->setParent(&second);
  second.show();
  editor->show();
  queue.runPending();
  EXPECT_FALSE(editor->textView()->hasFocus());
}

TEST_F(TextFieldTest, EditorLeavingItsWindowBeforeItsTurnIsNotFocused) {
  auto* editor = new WeTextEditor("", WeBinding<QString>::to(text), {.autoFocus = true}, &window);
  auto* other = new QLineEdit(&window);
  other->setFocus();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QWidget elsewhere;
  new QLineEdit(&elsewhere);
  // The focus request is still waiting in the queue when the editor changes windows. When it runs,
  // it must notice the move and do nothing.
  editor->setParent(&elsewhere);
  elsewhere.show();
  queue.runPending();
  EXPECT_FALSE(editor->textView()->hasFocus());
  // Deleting a child removes it from its parent, so elsewhere does not delete it a second time.
  delete editor;
}

}  // namespace
}  // namespace tolv::app
