#include <gtest/gtest.h>

#include <QPushButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "TestSupport.h"
#include "app/AboutBox.h"
#include "app/SplashWnd.h"

TEST(AboutBox, FadesInToAlpha235AndOutOnOK) {
  CAboutBox box;
  box.show();
  EXPECT_DOUBLE_EQ(box.windowOpacity(), 0.0);
  test::ProcessEvents(400);  // the second 80 ms tick starts the fade
  EXPECT_EQ(box.Tick(), -1);
  EXPECT_NEAR(box.windowOpacity(), 235 / 255.0, 0.01);
  auto* ok = box.findChild<QPushButton*>("ok");
  ASSERT_NE(ok, nullptr);
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.result(), QDialog::Accepted);
  EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
}

TEST(AboutBox, DraggingTheBodyMovesIt) {
  CAboutBox box;
  box.show();
  test::ProcessEvents();
  const QPoint start = box.pos();
  QTest::mousePress(&box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QMouseEvent move(QEvent::MouseMove, QPointF(35, 25), box.mapToGlobal(QPointF(35, 25)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&box, &move);
  QTest::mouseRelease(&box, Qt::LeftButton, Qt::NoModifier, QPoint(35, 25));
  EXPECT_EQ(box.pos() - start, QPoint(30, 20));
}

TEST(Splash, HasItsPictureAndSize) {
  CSplashWnd splash(":/images/splash.png", 180, 120);
  EXPECT_TRUE(splash.m_bLoaded);
  EXPECT_EQ(splash.m_nWidth, 180);
  EXPECT_EQ(splash.m_nHeight, 120);
  CSplashWnd missing(":/images/none.png", 0, 0);
  EXPECT_FALSE(missing.m_bLoaded);
}
