// The translation view over a model with fake services: which controls are
// shown and enabled for each state of the model, what each control asks of
// the model, how the result and the transcript are set, drops, and the row
// of an open PDF.
#include "TolvType/Translate/translate_view.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_segmented.h"
#include "TolvType/Kit/we_spinner.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/we_text_editor.h"
#include "TolvType/Translate/translate_history_column.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/tests/Ocr/ocr_test_files.h"
#include "TolvType/tests/Translate/translate_model_fixture.h"

namespace tolv::app {
namespace {

using core::AiError;
using core::L10n;
using testing::FakeDestination;
using Mode = TranslateModel::Mode;

// Drives the translation view through its own controls and through the model, and checks that the
// two stay in step. Tests arrange the model, build the view with makeView and then move the queue
// by hand: advancing it by the debounce sends a request, which stays open until the test answers
// or fails it, so the states in between can be looked at. The PDF fixture further down adds
// helpers that answer recognition and translation requests by their index. Labels are compared
// with what L10n gives for the same key rather than with fixed words.
QString text(const char* key) { return QString::fromStdString(L10n::t(key)); }

// Holds the view under test beside the base fixture's model. There is one view at a time, and
// shows() judges widgets against it.
class TranslateViewTest : public testing::TranslateModelTest {
 protected:
  void TearDown() override {
    // The view is built on the model, so it goes before the base fixture is torn down. The
    // interface language is shared by the whole process and one test sets it to Uyghur; without
    // the reset to English, later tests would run in that language.
    view.reset();
    L10n::apply(core::UiLanguage::en);
    TranslateModelTest::TearDown();
  }

  // Replaces any earlier view, so a reference from a previous call is dead afterwards. The view
  // gets a size but isn't shown; tests that need a real window on screen call show() themselves.
  TranslateView& makeView(bool allowsInsertion = true) {
    view = std::make_unique<TranslateView>(*model, allowsInsertion);
    view->resize(680, 520);
    return *view;
  }
  // isVisibleTo tells whether the widget would be visible if the view were, so this works while
  // the view itself is still hidden. A null pointer counts as not shown.
  bool shows(const QWidget* widget) const { return widget != nullptr && widget->isVisibleTo(view.get()); }
  // Translates `input` into `output`, as the window does after capturing.
  void translated(const std::string& input, const std::string& output) {
    typeAndWait(input);
    answer(output);
  }
  // Fails the latest request with the given status code, then runs the queue so that the caller
  // sees the outcome. The ASSERT leaves only this helper, not the test that called it.
  void fail(int statusCode) {
    ASSERT_FALSE(translations.empty());
    translations.back().completion(AiError{"The service is busy", statusCode, std::nullopt},
                                   core::AiSource::cloud);
    queue.runPending();
  }

  std::unique_ptr<TranslateView> view;
};

TEST_F(TranslateViewTest, TheFooterFollowsTheInputAndTheRunningTranslation) {
  struct Case {
    const char* name;
    std::string input;
    bool running;
    bool clearShown;
    bool translateEnabled;
    const char* translateLabel;
  };
  // Blank input separates the two buttons: "  \n\t " isn't empty, so there is something to clear,
  // but it holds nothing to translate.
  const Case cases[] = {
      {"empty", "", false, false, false, "translate.title"},
      {"spaces and line breaks only", "  \n\t ", false, true, false, "translate.title"},
      {"text", "hello", false, true, true, "translate.title"},
      {"text being translated", "hello", true, true, false, "ai.processing"},
  };
  auto& shown = makeView();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model->setInput(c.input);
    // A direct call doesn't wait for the debounce, so the model is busy at once. In the other
    // cases the queue isn't advanced, and the model stays idle.
    if (c.running) model->translate();
    ASSERT_EQ(model->busy(), c.running);
    EXPECT_EQ(shows(shown.clearButton()), c.clearShown);
    EXPECT_EQ(shown.translateButton()->isEnabled(), c.translateEnabled);
    EXPECT_EQ(shown.translateButton()->text(), text(c.translateLabel));
    // Leaves the model idle for the next round, and leaves no request running after the last one.
    model->cancelTranslation();
  }
}

TEST_F(TranslateViewTest, WhileATranslationRunsTheStatusSpinsAndNothingCanBeInserted) {
  auto destination = std::make_shared<FakeDestination>();
  model->prepare(destination, "");
  auto& shown = makeView();
  translated("hello", "你好");
  // Insertion is possible at this point, so the disabled button further down is due to the new run
  // alone.
  ASSERT_TRUE(shown.insertButton()->isEnabled());

  model->setInput("hello world");
  queue.advance(TranslateModel::kDebounce);
  EXPECT_TRUE(shows(shown.statusRow()));
  EXPECT_TRUE(shows(shown.statusSpinner()));
  EXPECT_EQ(shown.statusText()->text(), text("ai.status.translating"));
  // The secondary colour marks a status that is still in progress; after a failure the same text
  // is expected in orange.
  EXPECT_EQ(shown.statusText()->palette().color(QPalette::WindowText),
            resolved(kitPalette().textSecondary, shown));
  EXPECT_FALSE(shown.insertButton()->isEnabled());
  EXPECT_FALSE(shows(shown.retryButton())) << "nothing to retry while running";
}

TEST_F(TranslateViewTest, TheInsertButtonNeedsAFreshResultACurrentClientAndNoDeliveryUnderway) {
  struct Case {
    const char* name;
    // Runs once a fresh result is in place. The first case changes nothing and finds the button
    // enabled, so each other case shows what its single change takes away.
    std::function<void(TranslateModel&, FakeDestination&)> arrange;
    bool enabled;
  };
  const Case cases[] = {
      {"fresh result for a current client", [](TranslateModel&, FakeDestination&) {}, true},
      {"the client went away",
       [](TranslateModel& model, FakeDestination& destination) {
         destination.current = false;
         // Setting the flag on the fake destination tells nobody. Touching the status gives the
         // view an occasion to ask again whether the client is current.
         model.setStatus("");
       },
       false},
      {"the input changed since",
       [](TranslateModel& model, FakeDestination&) { model.setInput("hello again"); }, false},
      {"a delivery is underway", [](TranslateModel& model, FakeDestination&) { model.translateAndInsert(); },
       false},
      {"no client was captured", [](TranslateModel& model, FakeDestination&) { model.prepare(nullptr, ""); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases leave behind a delivery underway or a model without a client, so each starts with
    // a new model. The view must be made after it, as it is bound to the model it is given.
    model = makeModel();
    auto destination = std::make_shared<FakeDestination>();
    model->prepare(destination, "");
    auto& shown = makeView();
    translated("hello", "你好");
    c.arrange(*model, *destination);
    EXPECT_EQ(shown.insertButton()->isEnabled(), c.enabled);
    // Drops the view before the next round replaces the model under it.
    view.reset();
  }
}

TEST_F(TranslateViewTest, TheInsertButtonSaysWhetherItReplacesTheSelectionAndTakesCtrlReturn) {
  auto destination = std::make_shared<FakeDestination>();
  model->prepare(destination, "selected words");
  auto& shown = makeView();
  // The captured selection has become the input, and like typed text it is sent only after the
  // debounce.
  queue.advance(TranslateModel::kDebounce);
  answer("选中的词");
  EXPECT_EQ(shown.insertButton()->text(), text("translate.confirmReplace"));
  EXPECT_TRUE(shown.insertButton()->isPrimary());

  // From inside the editor, Ctrl+Return inserts rather than breaking the line.
  QTest::keyClick(shown.editor()->textView(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(destination->delivered, std::vector<std::string>{"选中的词"});
  // Unchanged input shows that the key press added no line break to the editor's text.
  EXPECT_EQ(model->input(), "selected words");

  // Capturing again without a selection changes the label of the same button; no new view is
  // needed.
  model->prepare(destination, "");
  EXPECT_EQ(shown.insertButton()->text(), text("translate.confirmInsert"));
}

TEST_F(TranslateViewTest, WithoutInsertionNeitherTheButtonNorItsKeysExist) {
  auto destination = std::make_shared<FakeDestination>();
  model->prepare(destination, "selected words");
  auto& shown = makeView(false);
  queue.advance(TranslateModel::kDebounce);
  answer("选中的词");
  EXPECT_EQ(shown.insertButton(), nullptr);
  // Looks through all the buttons, since a null insertButton() alone wouldn't rule out one that
  // the accessor doesn't report.
  for (const auto* button : shown.findChildren<WeButton*>()) {
    EXPECT_NE(button->text(), text("translate.confirmReplace"));
    EXPECT_NE(button->text(), text("translate.confirmInsert"));
  }
  // A client and a fresh result are both at hand, so an empty delivery list means that the
  // shortcut itself is absent.
  QTest::keyClick(shown.editor()->textView(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(destination->delivered.empty());
  EXPECT_TRUE(shows(shown.historyColumn())) << "the history is there without insertion too";
}

TEST_F(TranslateViewTest, TheResultAreaShowsAHintTextOrColumnsAndCopyNeedsAResult) {
  auto& shown = makeView();
  ASSERT_NE(shown.emptyResult(), nullptr);
  EXPECT_EQ(shown.emptyResult()->text(), text("translate.empty"));
  EXPECT_FALSE(shown.copyButton()->isEnabled());

  struct Case {
    const char* target;
    std::string output;
    bool vertical;
    bool rightEdge;
  };
  // One row for each way of setting a result: a label at the left, a label at the right edge for
  // the two languages in Arabic script, and a separate widget with vertical columns for Mongolian
  // script.
  const Case cases[] = {
      {"zh", "你好", false, false},
      {"ug", "ياخشىمۇسىز", false, true},
      {"kk_arab", "سالەمەتسىز بە", false, true},
      {"mvf", "ᠰᠠᠶᠢᠨ ᠪᠠᠶᠢᠨ᠎ᠠ ᠤᠤ", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    model->setTargetLang(c.target);
    translated("hello", c.output);
    EXPECT_EQ(shown.emptyResult(), nullptr);
    EXPECT_TRUE(shown.copyButton()->isEnabled());
    // ASSERT rather than EXPECT, because the branches below use the widget that this line has
    // settled on.
    ASSERT_EQ(shown.verticalResult() != nullptr, c.vertical);
    if (c.vertical) {
      EXPECT_EQ(shown.verticalResult()->text().toStdString(), c.output);
      // The remaining checks concern the label's font and alignment, which have no counterpart for
      // columns.
      continue;
    }
    ASSERT_NE(shown.resultText(), nullptr);
    EXPECT_EQ(shown.resultText()->text().toStdString(), c.output);
    EXPECT_EQ(shown.resultText()->font(), TranslateView::resultFont(c.target));
    // Masking the alignment gives a set of flags, so it is turned into a bool first: for "ug" the
    // AlignRight bit is set and gives true, for "zh" it isn't and gives false.
    EXPECT_EQ(bool(shown.resultText()->alignment() & Qt::AlignRight), c.rightEdge);
  }
  shown.copyButton()->click();
  // The loop ended on the Mongolian row, so this also shows that copying works from the vertical
  // widget, where there is no label to take the text from.
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), cases[3].output);
}

TEST_F(TranslateViewTest, TraditionalMongolianRunsLeftToRightInARightToLeftInterface) {
  // Applied before the view is made, so the view is built in a right-to-left interface from the
  // start.
  L10n::apply(core::UiLanguage::ug);
  auto& shown = makeView();
  EXPECT_EQ(shown.layoutDirection(), Qt::RightToLeft);
  model->setTargetLang("mvf");
  translated("hello", "ᠰᠠᠶᠢᠨ");
  ASSERT_NE(shown.verticalResult(), nullptr);
  // A Qt widget takes its parent's layout direction unless it has one of its own. Taking over the
  // view's direction here would put the columns in the reverse order.
  EXPECT_EQ(shown.verticalResult()->layoutDirection(), Qt::LeftToRight);
}

TEST_F(TranslateViewTest, TheStatusLineOffersRetryOrSignInAfterAFailure) {
  auto& shown = makeView();
  EXPECT_FALSE(shows(shown.statusRow())) << "no status, no line";
  typeAndWait("hello");
  fail(503);
  EXPECT_EQ(shown.statusText()->text(), "The service is busy");
  EXPECT_FALSE(shows(shown.statusSpinner()));
  EXPECT_EQ(shown.statusText()->palette().color(QPalette::WindowText), QColor(255, 149, 0))
      << "orange once nothing runs";
  EXPECT_TRUE(shows(shown.retryButton()));
  EXPECT_FALSE(shows(shown.signInButton()));

  shown.retryButton()->click();
  // The click sends the second request directly; the queue isn't advanced in between.
  EXPECT_EQ(translations.size(), 2u) << "the last run again";
  EXPECT_FALSE(shows(shown.retryButton())) << "not while it runs";
  fail(503);
  model->startRecording();
  ASSERT_TRUE(model->recording());
  EXPECT_FALSE(shows(shown.retryButton())) << "not while recording";
  model->stopRecording(false);

  fail(401);
  // The message is the same as for 503, so the status code alone turns the offer from retrying
  // into signing in.
  EXPECT_EQ(model->errorAction(), core::AiErrorAction::reLogin);
  EXPECT_TRUE(shows(shown.signInButton()));
  EXPECT_FALSE(shows(shown.retryButton()));
}

TEST_F(TranslateViewTest, EachModeShowsItsInputWithTheSharedEditorAndFooter) {
  auto& shown = makeView();
  // The areas are fetched once, before the first switch, so the test also relies on the view
  // keeping the same three widgets through every change of mode.
  const struct {
    Mode mode;
    QWidget* area;
  } cases[] = {
      {Mode::voice, shown.voiceInput()}, {Mode::image, shown.imageInput()}, {Mode::text, shown.textInput()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    // The number of the mode serves as the index of its segment, so the enum and the switch have
    // to keep the same order.
    shown.modeSwitch()->segment(int(c.mode))->click();
    EXPECT_EQ(model->mode(), c.mode);
    for (auto* area : {shown.textInput(), shown.voiceInput(), shown.imageInput()})
      EXPECT_EQ(shows(area), area == c.area);
    // The editor and the footer exist once and have to move into the area of the current mode.
    // Left behind in a hidden area, they would be out of reach.
    EXPECT_TRUE(c.area->isAncestorOf(shown.editor()));
    EXPECT_TRUE(c.area->isAncestorOf(shown.translateButton()));
  }
  shown.modeSwitch()->segment(int(Mode::image))->click();
  EXPECT_EQ(shown.screenshotButton()->text(), text("translate.image.screenshot"));
  EXPECT_EQ(shown.openImageButton()->text(), text("translate.image.open"));
  EXPECT_EQ(shown.pasteImageButton()->text(), text("translate.image.paste"));
  EXPECT_FALSE(shows(shown.recognizingSpinner()));
  shown.modeSwitch()->segment(int(Mode::text))->click();
}

TEST_F(TranslateViewTest, PickingALanguageTranslatesAtOnceAndSwapExchangesThem) {
  // The list of a picker is drawn from the bundle's menu metrics.
  core::testing::installBuildBundle();
  auto& shown = makeView();
  shown.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
  model->setInput("hello");
  // Setting the input only starts the debounce. Nothing has been sent yet, so the one request
  // counted below must come from the picker.
  ASSERT_TRUE(translations.empty());
  auto* picker = shown.targetPicker();
  picker->click();
  // Down leaves the current entry and Space picks the one reached. Which language that is depends
  // on the list, so the test only asks that it is no longer "zh".
  QTest::keyClick(picker, Qt::Key_Down);
  QTest::keyClick(picker, Qt::Key_Space);
  ASSERT_NE(model->targetLang(), "zh");
  ASSERT_EQ(translations.size(), 1u) << "no wait for the debounce";
  EXPECT_EQ(translations[0].to, model->targetLang());
  EXPECT_TRUE(model->busy());

  // The picker left a target that the test doesn't know. A fixed pair makes the exchange
  // checkable: en to zh becomes zh to en.
  model->setSourceLang("en");
  model->setTargetLang("zh");
  shown.swapButton()->click();
  EXPECT_EQ(model->sourceLang(), "zh");
  EXPECT_EQ(model->targetLang(), "en");
  EXPECT_EQ(shown.swapButton()->accessibleName(), text("translate.swap"));
  EXPECT_EQ(shown.swapButton()->size(), QSize(22, 22));
}

TEST_F(TranslateViewTest, TheEffectiveSourceIsTheChosenTheDetectedOrTheInputLanguage) {
  settings->setInputLanguage(core::Language::ug);
  // The function needs only the model, so no view is made. The steps go from the weakest source to
  // the strongest: the input language, then the detected one, then the chosen one, each overriding
  // those before it.
  EXPECT_EQ(TranslateView::effectiveSourceLang(*model), "ug") << "auto, nothing detected";
  model->setInput("བཀྲ་ཤིས་བདེ་ལེགས།");
  ASSERT_TRUE(model->detected());
  // Compared with the model's own detection, so that the test doesn't depend on the code given to
  // this text.
  EXPECT_EQ(TranslateView::effectiveSourceLang(*model), *model->detected());
  model->setSourceLang("zh");
  EXPECT_EQ(TranslateView::effectiveSourceLang(*model), "zh");
}

TEST_F(TranslateViewTest, TheTranscriptBoxShowsWhatIsHeardInTheSourcesFontAndDirection) {
  settings->setInputLanguage(core::Language::ug);
  auto& shown = makeView();
  model->setMode(Mode::voice);
  EXPECT_FALSE(shows(shown.transcriptBox()));
  EXPECT_TRUE(shown.holdButton()->isEnabled());

  model->startRecording();
  ASSERT_TRUE(model->recording());
  EXPECT_TRUE(shows(shown.transcriptBox()));
  ASSERT_NE(shown.transcriptText(), nullptr);
  EXPECT_EQ(shown.transcriptText()->text(), QStringLiteral("…")) << "nothing heard yet";
  EXPECT_TRUE(shown.transcriptText()->alignment() & Qt::AlignRight)
      << "auto with nothing detected follows the Uyghur input language";

  asrHandlers.back()({core::AsrStreamEvent::Kind::partial, "ᠰᠠᠶᠢᠨ", {}});
  // The transcript is looked at only after the queue has run, since the handler's event reaches
  // the view by way of it.
  queue.runPending();
  ASSERT_NE(shown.verticalTranscript(), nullptr) << "Mongolian script is vertical whatever the source";
  EXPECT_EQ(shown.verticalTranscript()->text(), QStringLiteral("ᠰᠠᠶᠢᠨ"));

  // A later partial text replaces the earlier one instead of adding to it. The change of script
  // also swaps the vertical widget for a label, so transcriptText() is asked again rather than
  // kept from before.
  asrHandlers.back()({core::AsrStreamEvent::Kind::partial, "ياخشى", {}});
  queue.runPending();
  ASSERT_NE(shown.transcriptText(), nullptr);
  EXPECT_EQ(shown.transcriptText()->text(), QStringLiteral("ياخشى"));
  model->stopRecording(false);
}

TEST_F(TranslateViewTest, HoldingTheControlRecordsAndReleasingItCommits) {
  auto& shown = makeView();
  model->setMode(Mode::voice);
  shown.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
  auto* hold = shown.holdButton();
  EXPECT_EQ(hold->text(), text("voice.hotkeyMode.push"));
  QTest::mousePress(hold, Qt::LeftButton);
  ASSERT_TRUE(model->recording());
  // Read while the control is held, so that the release can be shown to move the counter by
  // exactly one.
  const auto generation = model->voiceCancelGeneration();
  QTest::mouseRelease(hold, Qt::LeftButton);
  EXPECT_FALSE(model->recording());
  EXPECT_EQ(model->voiceCancelGeneration(), generation + 1);
  EXPECT_EQ(streams.back()->finished, 1) << "committed";
  // The words arrive after the release: first the final text, then the closing of the stream. Once
  // both have gone through the queue, the model is translating "hello".
  asrHandlers.back()({core::AsrStreamEvent::Kind::final, "hello", {}});
  asrHandlers.back()({core::AsrStreamEvent::Kind::closed, {}, {}});
  queue.runPending();
  ASSERT_TRUE(model->busy());
  EXPECT_FALSE(hold->isEnabled()) << "not while the speech is translated";
  answer("你好");
  EXPECT_TRUE(hold->isEnabled());

  // Stopped elsewhere while held: the release reports nothing more.
  QTest::mousePress(hold, Qt::LeftButton);
  ASSERT_TRUE(model->recording());
  model->stopRecording(false);
  // Read after the stop, which may move the counter itself. The release that follows must leave it
  // where it is.
  const auto stopped = model->voiceCancelGeneration();
  QTest::mouseRelease(hold, Qt::LeftButton);
  EXPECT_EQ(model->voiceCancelGeneration(), stopped);
}

TEST_F(TranslateViewTest, DraggingAFileOverTheViewHighlightsTheEditorAndTheDropZone) {
  auto& shown = makeView();
  model->setMode(Mode::image);
  EXPECT_FALSE(shows(shown.editorDropBorder()));
  EXPECT_EQ(shown.dropZone()->borderWidth(), 1);
  EXPECT_TRUE(shown.dropZone()->dashed());
  EXPECT_TRUE(shows(shown.dropZone()->hint()));
  EXPECT_EQ(shown.dropZone()->hint()->text(), text("translate.image.dropHint"));

  QMimeData file;
  // The test never writes this file: the highlight has to appear when the drag enters, before
  // anything is opened.
  file.setUrls({QUrl::fromLocalFile(QString::fromStdString((folder / "missing.png").string()))});
  // Sent straight to the widget as an event object, so that its acceptance can be read back from
  // the same object afterwards.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&shown, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(model->dropTargeted());
  EXPECT_TRUE(shows(shown.editorDropBorder()));
  EXPECT_EQ(shown.dropZone()->borderWidth(), 2);
  QDragLeaveEvent leave;
  QApplication::sendEvent(&shown, &leave);
  EXPECT_FALSE(model->dropTargeted());
  EXPECT_FALSE(shows(shown.editorDropBorder()));

  // A picture dropped on the editor is the view's, and is recognised.
  QImage picture(40, 20, QImage::Format_RGB32);
  // A new QImage has undefined pixels, so it is filled before use.
  picture.fill(Qt::white);
  QMimeData image;
  image.setImageData(picture);
  // A text editor receives its drag events on the viewport. Sending them there, and not to the
  // view, checks that the editor doesn't keep a picture for itself.
  auto* editorArea = shown.editor()->textView()->viewport();
  QDragEnterEvent over(QPoint(5, 5), Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(editorArea, &over);
  EXPECT_TRUE(model->dropTargeted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(editorArea, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_FALSE(model->dropTargeted());
  // The dropped picture is taken up through the queue, so the model's image is checked only after
  // this run.
  queue.runPending();
  EXPECT_FALSE(model->image().isNull());
  EXPECT_FALSE(shown.dropZone()->dashed()) << "solid once a picture is set";
  EXPECT_FALSE(shows(shown.dropZone()->hint())) << "the picture in place of the hint";
  // Exactly one: neither the file that was dragged across and away nor the drag over the editor
  // has asked for a recognition.
  EXPECT_EQ(recognitions.size(), 1u);

  // Plain text is no drop of the view's.
  QMimeData words;
  words.setText("hello");
  QDragEnterEvent textOver(QPoint(5, 5), Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&shown, &textOver);
  EXPECT_FALSE(model->dropTargeted());
}

// The view over a model with a PDF of its own open.
class TranslateViewPdfTest : public TranslateViewTest {
 protected:
  // Starts each test from the pair zh to en. The queue runs before the lists are emptied, so that
  // nothing set off by the language changes is counted later, and the tests can number their
  // requests from 0.
  void SetUp() override {
    TranslateViewTest::SetUp();
    model->setSourceLang("zh");
    model->setTargetLang("en");
    queue.runPending();
    translations.clear();
    documentRecognitions.clear();
  }

  // Opens a document of `pages` pages and waits until its first page is to
  // be recognised.
  void openDocument(int pages) {
    const auto file = folder / "paper.pdf";
    // The pages have default specs, as their contents don't matter here: the text of a page is
    // whatever the test passes to recognise.
    testing::writePdf(file, std::vector<testing::PdfPageSpec>(static_cast<std::size_t>(pages)));
    // Waiting for growth rather than for a fixed count keeps the helper usable after earlier
    // requests.
    const auto before = documentRecognitions.size();
    model->openPdf(file);
    ASSERT_TRUE(settle([&] { return documentRecognitions.size() > before; }));
  }
  // Runs the queue at each poll, so that work which lands on it during the wait is carried out as
  // well. The result is false if the condition never held, hence the ASSERT_TRUE around the calls.
  bool settle(const std::function<bool()>& condition) {
    return testing::waitFor([&] {
      queue.runPending();
      return condition();
    });
  }
  // Answers the recognition request `request`, once it is asked.
  void recognise(const std::string& text, std::size_t request) {
    // The request for a page comes only after some work on the document, so this waits for it
    // instead of expecting it at once.
    ASSERT_TRUE(settle([&] { return documentRecognitions.size() > request; }));
    documentRecognitions[request].completion(text, core::AiSource::local);
    queue.runPending();
  }
  // Doesn't wait, unlike recognise: the request must already have been sent, which is the case
  // once recognise has returned for a page with text.
  void answerTranslation(std::size_t request, const std::string& translation) {
    ASSERT_LT(request, translations.size());
    translations[request].completion(translation, core::AiSource::cloud);
    queue.runPending();
  }
  // The first of `pages` pages recognised and translated.
  void firstPageDone(int pages) {
    // Uses request 0 of both lists, so it has to come before any other document work in a test.
    openDocument(pages);
    recognise("你好", 0);
    answerTranslation(0, "Hello");
  }
};

TEST_F(TranslateViewPdfTest, TheRowFollowsTheOpenDocument) {
  auto& shown = makeView();
  model->setMode(Mode::image);
  EXPECT_FALSE(shows(shown.pdfRow()));
  EXPECT_TRUE(shows(shown.openPdfButton()));
  EXPECT_EQ(shown.openPdfButton()->text(), text("translate.image.pdf"));
  EXPECT_EQ(shown.openPdfButton()->objectName(), "translate-open-pdf");

  openDocument(3);
  EXPECT_TRUE(shows(shown.pdfRow()));
  EXPECT_EQ(shown.pageLabel()->text(), QString::fromStdString(L10n::t("translate.pdf.page", "1", "3")));
  EXPECT_EQ(shown.pageLabel()->objectName(), "translate-pdf-page");

  model->closePdf();
  EXPECT_FALSE(shows(shown.pdfRow()));
}

TEST_F(TranslateViewPdfTest, ThePdfButtonsAreEnabledOnlyWhereTheyCanAct) {
  // The arrange step gets the view, since some states are reached by pressing its buttons. The
  // fields after it give the expected state of the row.
  struct Case {
    const char* name;
    std::function<void(TranslateView&)> arrange;
    bool previous;
    bool next;
    const char* allLabel;
    bool all;
    bool exportText;
  };
  const std::vector<Case> cases = {
      {"the first page being recognised", [this](TranslateView&) { openDocument(3); }, false, false,
       "translate.pdf.all", false, false},
      {"the first page being translated",
       [this](TranslateView&) {
         openDocument(3);
         recognise("你好", 0);
       },
       false, false, "translate.pdf.all", false, false},
      {"the first of three pages done", [this](TranslateView&) { firstPageDone(3); }, false, true,
       "translate.pdf.all", true, true},
      {"offline with pages left",
       [this](TranslateView&) {
         firstPageDone(3);
         // Replacing this hook announces nothing by itself, so the change is signalled by hand to
         // make the view look at its buttons again.
         model->offlineBlocked = [] { return true; };
         Q_EMIT model->changed();
       },
       false, true, "translate.pdf.all", false, true},
      {"the last page, every page done",
       [this](TranslateView& view) {
         firstPageDone(2);
         // Moving to the second page asks for its recognition, which becomes request 1. With both
         // pages then done, nothing is left for translating all.
         view.nextPageButton()->click();
         recognise("世界", 1);
         answerTranslation(1, "World");
       },
       true, false, "translate.pdf.all", false, true},
      {"a middle page, the others pending",
       [this](TranslateView& view) {
         firstPageDone(3);
         view.nextPageButton()->click();
         recognise("世界", 1);
         answerTranslation(1, "World");
       },
       true, true, "translate.pdf.all", true, true},
      {"translating every page, busy on the second",
       [this](TranslateView& view) {
         firstPageDone(3);
         // The run goes on to the second page, whose translation is left unanswered. Paging is off
         // meanwhile, while the button stays enabled because it now stops the run.
         view.translateAllButton()->click();
         recognise("世界", 1);
       },
       false, false, "translate.pdf.stop", true, false},
      {"only blank pages", [this](TranslateView&) {
         openDocument(1);
         // An empty text makes the page blank. There is no translation to answer, and nothing to
         // translate or export afterwards.
         recognise("", 0);
       },
       false, false, "translate.pdf.all", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases count their requests from 0 and need a model of their own, so the fixture is
    // renewed in each round. The calls stay paired: the framework's SetUp precedes the first
    // TearDown, and its TearDown follows the last SetUp.
    TearDown();
    SetUp();
    // Made before the case is arranged, so the buttons have to follow the changes rather than be
    // right only when first built.
    auto& shown = makeView();
    c.arrange(shown);
    ASSERT_TRUE(shows(shown.pdfRow()));
    EXPECT_EQ(shown.previousPageButton()->isEnabled(), c.previous);
    EXPECT_EQ(shown.nextPageButton()->isEnabled(), c.next);
    EXPECT_EQ(shown.translateAllButton()->text(), text(c.allLabel));
    EXPECT_EQ(shown.translateAllButton()->isEnabled(), c.all);
    EXPECT_EQ(shown.exportButton()->isEnabled(), c.exportText);
  }
}

TEST_F(TranslateViewPdfTest, PageButtonsShowTheStoredPageOrAskForANewOne) {
  auto& shown = makeView();
  firstPageDone(3);
  shown.nextPageButton()->click();
  // The model counts pages from 0 and the label from 1, so index 1 of three pages reads as page 2
  // of 3.
  EXPECT_EQ(model->pdf()->current(), 1);
  EXPECT_EQ(shown.pageLabel()->text(), QString::fromStdString(L10n::t("translate.pdf.page", "2", "3")));
  recognise("世界", 1);
  answerTranslation(1, "World");

  shown.previousPageButton()->click();
  EXPECT_EQ(model->pdf()->current(), 0);
  // Going back restores both the text and its translation from the stored page, with the request
  // counts still at one for each of the two pages visited.
  EXPECT_EQ(model->input(), "你好");
  EXPECT_EQ(model->output(), "Hello");
  EXPECT_EQ(documentRecognitions.size(), 2u) << "a stored page is not recognised again";
  EXPECT_EQ(translations.size(), 2u);
}

TEST_F(TranslateViewPdfTest, TranslateAllStopsAndTheExportProposesATextFile) {
  auto& shown = makeView();
  firstPageDone(3);
  shown.translateAllButton()->click();
  EXPECT_TRUE(model->pdf()->runningAll());
  // The first page is already done, so the run starts at index 1.
  EXPECT_EQ(model->pdf()->current(), 1);
  shown.translateAllButton()->click();
  EXPECT_FALSE(model->pdf()->runningAll());
  // Stopping doesn't take back the page the run had reached: its recognition is still answered,
  // and its translation is still sent as request 1.
  recognise("世界", 1);
  answerTranslation(1, "World");

  std::optional<std::string> proposed;
  // Returning no path declines the choice, so no export file is named. Only the proposed name
  // matters: paper.pdf leads to paper.txt.
  model->chooseExportFile = [&](const std::string& name) -> std::optional<std::filesystem::path> {
    proposed = name;
    return std::nullopt;
  };
  shown.exportButton()->click();
  EXPECT_EQ(proposed, "paper.txt");
}

TEST_F(TranslateViewPdfTest, PickingALanguageLeavesTheOpenPageToTheModel) {
  core::testing::installBuildBundle();
  auto& shown = makeView();
  shown.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
  firstPageDone(1);
  ASSERT_EQ(translations.size(), 1u);
  auto* picker = shown.targetPicker();
  picker->click();
  QTest::keyClick(picker, Qt::Key_Down);
  QTest::keyClick(picker, Qt::Key_Space);
  // The fixture's target is "en", so this makes sure that the keys really picked another language
  // before a new request is awaited.
  ASSERT_NE(model->targetLang(), "en");
  // The page is translated again from its stored text (after drawing it
  // anew), once.
  ASSERT_TRUE(settle([&] { return translations.size() >= 2; }));
  // One more run gives a doubled request the chance to show up, which would make the count three.
  queue.runPending();
  ASSERT_EQ(translations.size(), 2u);
  // The recognised text is sent again with the new target, as request 1.
  EXPECT_EQ(translations[1].text, "你好");
  EXPECT_EQ(translations[1].to, model->targetLang());
  answerTranslation(1, "Bonjour");
  ASSERT_TRUE(model->pdf()->page(0).has_value());
  EXPECT_EQ(model->pdf()->page(0)->translated, "Bonjour") << "the answer belongs to the page";
}

}  // namespace
}  // namespace tolv::app
