#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "TestSupport.h"
#include "media/BitmapControls.h"
#include "media/MediaImages.h"

namespace {

TEST(SliderGeometry, PositionsAndPixels) {
  // Channel 240, thumb 23, margins 2 and 2: pixels 13 … 227 carry positions 0 … 100.
  struct Case {
    int pos, pixel;
  } cases[] = {{0, 13}, {100, 226}, {50, 119}, {25, 66}};
  for (const auto& c : cases) {
    EXPECT_EQ(SliderPosToPixel(c.pos, 0, 100, 240, 2, 2, 23), c.pixel) << c.pos;
    EXPECT_NEAR(SliderPixelToPos(c.pixel, 0, 100, 240, 2, 2, 23), c.pos, 1) << c.pixel;
  }
  EXPECT_EQ(SliderPosToPixel(5, 5, 5, 240, 2, 2, 23), 13) << "an empty range stays at the start";
  EXPECT_EQ(SliderPixelToPos(50, 0, 100, 20, 2, 2, 23), 0) << "no room for the thumb";
}

TEST(MediaImages, StripsAndMasks) {
  EXPECT_EQ(LoadMediaBitmap(IDB_BUTTONS_IN).size(), QSize(234, 26));
  EXPECT_EQ(LoadMediaBitmap(IDB_STEP_NORMAL).size(), QSize(110, 20));
  EXPECT_EQ(LoadMediaBitmap(IDB_POS_THUMB).size(), QSize(23, 11));
  EXPECT_EQ(LoadMediaBitmap(IDB_VOL_CHANNEL).size(), QSize(70, 17));
  EXPECT_TRUE(LoadMediaBitmap(999).isNull());
  const QImage play = LoadStripImage(IDB_BUTTONS_OUT, 26, 0);
  EXPECT_EQ(play.size(), QSize(26, 26));
  const QImage masked = MaskImage(play, MEDIA_TRANSPARENT);
  EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 0) << "magenta is see-through";
  EXPECT_EQ(qAlpha(masked.pixel(13, 13)), 255) << "the glyph is not";
  const QImage thumb = MaskImage(LoadMediaBitmap(IDB_POS_THUMB), TRANSPARENT_FROM_PIXEL, 0, 0);
  EXPECT_EQ(qAlpha(thumb.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(thumb.pixel(11, 5)), 255);
  // Drawn again, not enlarged, for a screen of twice the density.
  for (int id : {IDB_BUTTONS_IN, IDB_STEP_NORMAL, IDB_POS_THUMB, IDB_VOL_CHANNEL}) {
    const QImage one = LoadMediaBitmap(id), two = LoadMediaBitmap(id, 2);
    EXPECT_EQ(two.size(), one.size() * 2) << id;
    EXPECT_EQ(two.deviceIndependentSize(), QSizeF(one.size())) << id;
    EXPECT_NE(two, one.scaled(one.size() * 2)) << id;
  }
  EXPECT_EQ(LoadStripImage(IDB_BUTTONS_OUT, 26, 0, 2).deviceIndependentSize(), QSizeF(26, 26));
  // Images 5 and 6 are unused: nothing but the transparent colour.
  const QImage unused = MaskImage(LoadStripImage(IDB_BUTTONS_IN, 26, 5), MEDIA_TRANSPARENT);
  for (int y = 0; y < 26; y += 5)
    for (int x = 0; x < 26; x += 5) EXPECT_EQ(qAlpha(unused.pixel(x, y)), 0);
}

class SliderTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_slider.SetBitmapChannel(LoadMediaBitmap(IDB_POS_CHANNEL), LoadMediaBitmap(IDB_POS_CHANNEL_ACTIVE), false, 0);
    m_slider.SetBitmapThumb(LoadMediaBitmap(IDB_POS_THUMB), LoadMediaBitmap(IDB_POS_THUMB_ACTIVE), true,
                            TRANSPARENT_FROM_PIXEL);
    m_slider.SetRange(0, 100);
    m_slider.SetMargin(2, 3, 2, 0);
    m_slider.show();
  }
  CBitmapSlider m_slider{1043};
  QSignalSpy m_moving{&m_slider, &CBitmapSlider::Moving};
  QSignalSpy m_released{&m_slider, &CBitmapSlider::Released};
};

TEST_F(SliderTest, ClickFarFromTheThumbJumpsDragOnItKeepsTheGrip) {
  EXPECT_EQ(m_slider.size(), QSize(240, 17)) << "sized by its channel";
  QTest::mousePress(&m_slider, Qt::LeftButton, {}, QPoint(119, 8));
  EXPECT_NEAR(m_slider.ThumbCentre(), 119, 2) << "the centre lands on the position's pixel";
  EXPECT_NEAR(m_slider.GetPos(), 50, 1);
  QTest::mouseRelease(&m_slider, Qt::LeftButton, {}, QPoint(119, 8));
  ASSERT_EQ(m_moving.count(), 1);
  EXPECT_EQ(m_moving[0][0].toInt(), 1043);
  EXPECT_EQ(m_released.count(), 1);

  // Pressed 5 pixels right of the centre and dragged: the centre stays 5 pixels left.
  m_moving.clear();
  const int c = m_slider.ThumbCentre();
  QTest::mousePress(&m_slider, Qt::LeftButton, {}, QPoint(c + 5, 8));
  EXPECT_EQ(m_moving.count(), 0) << "grabbing the thumb does not move it";
  QMouseEvent move(QEvent::MouseMove, QPointF(c + 55, 8), m_slider.mapToGlobal(QPointF(c + 55, 8)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&m_slider, &move);
  EXPECT_NEAR(m_slider.ThumbCentre(), c + 50, 1);
  EXPECT_TRUE(m_slider.IsDragging());
  QTest::mouseRelease(&m_slider, Qt::LeftButton, {}, QPoint(c + 55, 8));
  EXPECT_EQ(m_moving.count(), 1);
  EXPECT_EQ(m_released.count(), 2);
}

TEST_F(SliderTest, ADragWithoutMovingOnlyReleases) {
  const int centre = m_slider.ThumbCentre();
  QTest::mousePress(&m_slider, Qt::LeftButton, {}, QPoint(centre, 8));
  QTest::mouseRelease(&m_slider, Qt::LeftButton, {}, QPoint(centre, 8));
  EXPECT_EQ(m_moving.count(), 0);
  EXPECT_EQ(m_released.count(), 1);
}

TEST_F(SliderTest, KeysMoveWithinTheRangeAndRelease) {
  struct Case {
    Qt::Key key;
    int from, to;
  } cases[] = {{Qt::Key_PageDown, 100, 100}, {Qt::Key_PageDown, 50, 70}, {Qt::Key_PageUp, 10, 0},
               {Qt::Key_Home, 40, 0},        {Qt::Key_End, 40, 100},    {Qt::Key_Right, 40, 41},
               {Qt::Key_Up, 40, 39},         {Qt::Key_Left, 0, 0}};
  for (const auto& c : cases) {
    m_slider.SetPos(c.from);
    m_released.clear();
    QTest::keyClick(&m_slider, c.key);
    EXPECT_EQ(m_slider.GetPos(), c.to) << c.key;
    ASSERT_EQ(m_released.count(), 1) << c.key;
    EXPECT_EQ(m_released[0][1].toInt(), c.to);
  }
  EXPECT_EQ(m_moving.count(), 0) << "keys never send the moving notice";
}

TEST_F(SliderTest, ChannelStretchesWithTheWidthOnlyWhenAsked) {
  m_slider.resize(400, 20);
  EXPECT_EQ(m_slider.ChannelWidth(), 400);
  m_slider.SetPos(100);
  EXPECT_EQ(m_slider.ThumbCentre(), 400 - 2 - 23 + 11);
  CBitmapSlider volume(1044);
  volume.SetChannelStretch(false);
  volume.SetBitmapChannel(LoadMediaBitmap(IDB_VOL_CHANNEL), LoadMediaBitmap(IDB_VOL_CHANNEL_ACTIVE), false, 0);
  volume.resize(150, 20);
  EXPECT_EQ(volume.ChannelWidth(), 70);
  // The filled part of the channel ends at the thumb.
  volume.SetBitmapThumb(LoadMediaBitmap(IDB_VOL_THUMB), LoadMediaBitmap(IDB_VOL_THUMB_ACTIVE), true,
                        TRANSPARENT_FROM_PIXEL);
  volume.SetRange(1, 100);
  volume.SetPos(1);
  const QImage low = volume.grab().toImage();
  volume.SetPos(100);
  const QImage high = volume.grab().toImage();
  EXPECT_NE(low.pixel(50, 13), high.pixel(50, 13));
}

TEST(BitmapSliderAtTwiceTheDensity, KeepsItsSizeAndThumbPlaces) {
  // Images of a denser screen change nothing of the control's geometry.
  CBitmapSlider one(1), two(2);
  for (auto [slider, scale] : {std::pair{&one, 1}, std::pair{&two, 2}}) {
    slider->SetBitmapChannel(LoadMediaBitmap(IDB_VOL_CHANNEL, scale), LoadMediaBitmap(IDB_VOL_CHANNEL_ACTIVE, scale), false, 0);
    slider->SetBitmapThumb(LoadMediaBitmap(IDB_VOL_THUMB, scale), LoadMediaBitmap(IDB_VOL_THUMB_ACTIVE, scale), true,
                           TRANSPARENT_FROM_PIXEL);
    slider->SetRange(0, 100);
    slider->SetPos(40);
  }
  EXPECT_EQ(two.size(), one.size());
  EXPECT_EQ(two.ChannelWidth(), one.ChannelWidth());
  EXPECT_EQ(two.ThumbCentre(), one.ThumbCentre());
  // Drawn at 1x, the finer images come out close to the plain ones.
  const QImage a = one.grab().toImage(), b = two.grab().toImage();
  ASSERT_EQ(a.size(), b.size());
  int far = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) far += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 96;
  EXPECT_LT(far, a.width() * a.height() / 10);
}

TEST(BitmapSpin, HalvesProposeOppositeSteps) {
  CBitmapSpin spin;
  spin.resize(44, 20);
  for (int half = 0; half < 2; ++half)
    spin.SetImages(half, LoadStripImage(IDB_STEP_PRESSED, 22, 2 + half), MEDIA_TRANSPARENT,
                   LoadStripImage(IDB_STEP_NORMAL, 22, 2 + half), MEDIA_TRANSPARENT);
  spin.show();
  QSignalSpy spy(&spin, &CBitmapSpin::ChangeProposed);
  QTest::mousePress(&spin, Qt::LeftButton, {}, QPoint(5, 10));
  EXPECT_TRUE(spin.IsPressed());
  QTest::mouseRelease(&spin, Qt::LeftButton, {}, QPoint(5, 10));
  EXPECT_FALSE(spin.IsPressed());
  QTest::mouseClick(&spin, Qt::LeftButton, {}, QPoint(35, 10));
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy[0][0].toInt(), 1);
  EXPECT_EQ(spy[1][0].toInt(), -1) << "the right arrow steps forward";
}

TEST(FlatButton, ShowsTheInImageUnderThePointer) {
  CFlatButton button;
  button.resize(33, 32);
  button.SetBitmaps(LoadStripImage(IDB_BUTTONS_IN, 26, 0), MEDIA_TRANSPARENT, LoadStripImage(IDB_BUTTONS_OUT, 26, 0),
                    MEDIA_TRANSPARENT);
  button.show();
  QSignalSpy clicks(&button, &QAbstractButton::clicked);
  const QImage out = button.grab().toImage();
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&button, &enter);
  EXPECT_TRUE(button.IsPointerOver());
  const QImage in = button.grab().toImage();
  EXPECT_NE(in.pixel(16, 16), out.pixel(16, 16));
  EXPECT_NE(in.pixel(0, 0), out.pixel(0, 0)) << "a raised edge under the pointer";
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  EXPECT_FALSE(button.IsPointerOver());
  // A double click arrives as press, release, double click, release: two clicks.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    const bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent e(type, QPointF(10, 10), button.mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                  down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &e);
  }
  EXPECT_EQ(clicks.count(), 2) << "the second click of a double click counts";
}

}  // namespace
