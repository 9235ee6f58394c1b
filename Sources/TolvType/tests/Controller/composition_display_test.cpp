/*
 * Checks the window that shows the composition for a field that cannot draw it. The field still
 * records the marked text it is sent, so the tests expect the window to show that same string. The
 * window has to go when the composition ends or the field loses the input.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/Session/input_session.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

constexpr std::uint16_t kSpace = 49;
constexpr std::uint16_t kEscape = 53;

// A field that cannot show the composition (a terminal typing through X's
// input methods) has it shown in the composition window at its caret.
class CompositionDisplayTest : public FieldControllerTest {
 protected:
  void SetUp() override {
    FieldControllerTest::SetUp();
    field->showsMarked = false;
  }
  // A hidden window counts as showing nothing, whatever text it still holds.
  bool shows(const std::string& text) const {
    return compositionWindow->isVisible() && compositionWindow->composition().toStdString() == text;
  }
};

TEST_F(CompositionDisplayTest, TheWindowShowsTheCompositionWhileItLastsAndAboveTheCaret) {
  ASSERT_TRUE(type(id, "vgay"));
  const std::string marked = field->markedText();
  ASSERT_FALSE(marked.empty());
  EXPECT_TRUE(shows(marked));
  // Inside the window's shadow margin.
  const int surfaceBottom = compositionWindow->window()->geometry().bottom() - qRound(core::surface().inset);
  EXPECT_LE(surfaceBottom, 300) << "the field's caret is at y 300";
  EXPECT_EQ(compositionWindow->window()->windowTitle().toStdString(), marked);

  struct Case {
    const char* name;
    std::uint16_t keyCode;
    const char* characters;
  };
  const Case endings[] = {{"a commit", kSpace, " "}, {"an escape", kEscape, "\x1b"}};
  // The composition typed above is still open when the first round adds its letters; the second
  // round starts from none.
  for (const auto& c : endings) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(type(id, "vgay"));
    ASSERT_TRUE(compositionWindow->isVisible());
    server->handle(id, key(c.keyCode, c.characters));
    EXPECT_EQ(field->markedText(), "");
    EXPECT_FALSE(compositionWindow->isVisible());
  }
}

TEST_F(CompositionDisplayTest, LeavingTheFieldHidesTheWindow) {
  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"deactivation", [this] { server->deactivate(id); }},
      {"secure input",
       [this] {
         server->setSecureInput(true);
         // No key follows the switch in this case, so the controller is told to look at the state.
         ctrl().refreshSecureInputState();
       }},
      {"another client",
       [this] {
         std::shared_ptr<platform::ScriptedTextField> other;
         server->activate(connect(other));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A case may leave secure input on or another client active, so both are taken back before
    // typing.
    server->setSecureInput(false);
    server->activate(id);
    ASSERT_TRUE(type(id, "vgay"));
    ASSERT_TRUE(compositionWindow->isVisible());
    c.leave();
    EXPECT_FALSE(compositionWindow->isVisible());
  }
}

TEST_F(CompositionDisplayTest, AFieldThatShowsTheCompositionNeverGetsTheWindow) {
  field->showsMarked = true;
  ASSERT_TRUE(type(id, "vgay"));
  // There is text to show, so the window is missing because the field shows it and not because the
  // composition is empty.
  EXPECT_FALSE(field->markedText().empty());
  EXPECT_FALSE(compositionWindow->isVisible());
}

}  // namespace
}  // namespace tolv::app::testing
