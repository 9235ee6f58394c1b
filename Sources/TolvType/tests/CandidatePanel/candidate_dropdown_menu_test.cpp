/*
 * Tests the candidate menu through the shared dropdown presenter it opens in. Each test presents
 * one item anchored to a view, then sends a key or a dismissal and checks the open panel and the
 * pick count. The presenter outlives the fixture, so every test must leave it closed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/CandidatePanel/candidate_dropdown_menu.h"
#include "TolvType/Kit/Dropdown/we_dropdown_presenter.h"
#include "TolvType/Kit/kit_queue.h"

namespace tolv::app {
namespace {

class CandidateDropdownMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::testing::installBuildBundle();
    for (QWidget* window : {&view, &otherView}) {
      window->resize(300, 60);
      window->show();
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  void TearDown() override {
    // Closes whatever the test left open while the anchor view still exists, then lets pending
    // events run before the widgets are destroyed.
    presenter().dismiss(false);
    QApplication::processEvents();
  }

  static WeDropdownPresenter& presenter() { return WeDropdownPresenter::shared(); }
  void present() {
    menu.present("Stop suggesting", WeAnchorHandle{&view, QRectF(20, 30, 0, 0)}, [this] { ++picks; });
  }

  platform::ManualScheduler queue;
  // Declared after the scheduler it refers to, so it is destroyed first.
  ScopedKitQueue scope{queue};
  QWidget view;
  QWidget otherView;
  CandidateDropdownMenu menu;
  int picks = 0;
};

TEST_F(CandidateDropdownMenuTest, OpensAnInputMethodListWhoseReturnPicksTheItemOnce) {
  present();
  ASSERT_NE(presenter().panel(), nullptr);
  EXPECT_TRUE(presenter().presentedForIME()) << "keys come from the controller, focus stays in the client";

  QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  EXPECT_TRUE(presenter().handleKey(returnKey));
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(presenter().panel(), nullptr);
  // The same event is sent twice to show that a pick cannot repeat.
  EXPECT_FALSE(presenter().handleKey(returnKey)) << "closed lists take no more keys";
  EXPECT_EQ(picks, 1);
}

TEST_F(CandidateDropdownMenuTest, DismissClosesOnlyTheMenuOfItsOwnViewWithoutAPick) {
  present();
  menu.dismiss(&otherView);
  EXPECT_NE(presenter().panel(), nullptr) << "another view's dismissal leaves it open";

  menu.dismiss(&view);
  EXPECT_EQ(presenter().panel(), nullptr);
  EXPECT_EQ(picks, 0);
}

}  // namespace
}  // namespace tolv::app
