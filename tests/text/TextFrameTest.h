#pragma once
// A main frame for the text view's widget tests, with the settings put back afterwards.

#include <gtest/gtest.h>

#include "app/QuorvinApp.h"
#include "frame/MainFrame.h"
#include "support/TestSupport.h"
#include "text/QuorvinDoc.h"
#include "text/QuorvinView.h"

class TextFrameTest : public ::testing::Test {
protected:
  explicit TextFrameTest(int width) : m_nWidth(width) {}
  void SetUp() override {
    m_saved = *static_cast<QuorvinSettings*>(AfxGetQuorvinApp());
    Frame()->resize(m_nWidth, 600);
    test::ProcessEvents();
  }
  void TearDown() override { static_cast<QuorvinSettings&>(*AfxGetQuorvinApp()) = m_saved; }

  CMainFrame* Frame() const { return m_fixture.Frame(); }
  CQuorvinDoc* Doc() const { return m_fixture.Doc(); }
  CQuorvinView* View() const { return dynamic_cast<CQuorvinView*>(Frame()->GetRightView()); }
  CTextModel& Model() const { return View()->Model(); }

  test::TempDir m_dir;
  test::FrameFixture m_fixture;
  QuorvinSettings m_saved;

private:
  int m_nWidth;
};
