// The media view and its bar in a real main frame, offscreen: opening at once, layout by
// the zoom box, copy, the bar's play states and volume, and a failed open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QJsonArray>
#include <QMenu>
#include <QCursor>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <deque>
#include <map>

#include "../framewidgets/Screenshots.h"
#include "MediaTestSupport.h"
#include "TestSupport.h"
#include "app/FileTypes.h"
#include "app/MessageBox.h"
#include "app/QuorvinApp.h"
#include "frame/MainFrame.h"
#include "frame/QuorvinCombo.h"
#include "media/MediaBar.h"
#include "media/MediaImages.h"
#include "media/MediaView.h"
#include "platform/mci/Mci.h"
#include "resources/CommandIds.h"
#include "text/QuorvinDoc.h"

namespace {

TEST(MediaLayout, ZoomTextPlacesTheVideo) {
  struct Case {
    const char* zoom;
    int W, H;
    bool full;
    QSize natural;
    QRect expected;
  } cases[] = {
      {"200%", 500, 440, false, {320, 240}, {-70, -40, 640, 480}},
      {"X%", 500, 440, false, {320, 240}, {0, 12, 500, 375}},
      {"X%", 800, 440, false, {320, 240}, {133, 0, 533, 400}},
      {"X%", 500, 440, true, {320, 240}, {0, 32, 500, 375}},
      {"100%", 500, 440, false, {320, 240}, {90, 80, 320, 240}},
      {"10%", 500, 440, false, {320, 240}, {234, 188, 31, 23}},  // 0.1 as a float is a little less
      {"X%", 500, 440, false, {0, 0}, {0, 0, 500, 400}},
      {"150%", 500, 440, false, {0, 240}, {0, 0, 500, 400}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ComputeVideoLayout(c.zoom, c.W, c.H, c.full, c.natural), c.expected) << c.zoom << " " << c.W;
}

TEST(MediaLayout, BarPlacement) {
  const QRect pos(200, 7, 240, 17), mute(470, 2, 33, 32), volume(506, 7, 70, 17);
  MediaBarPlacement m = PlaceMediaBar(800, 600, true, pos, mute, volume);
  EXPECT_EQ(m.bar, QRect(0, 560, 800, 50));
  EXPECT_EQ(m.position, QRect(200, 7, 800 - 70 - 33 - 26 - 200, 20));
  EXPECT_EQ(m.mute.left(), m.position.left() + m.position.width() + 20);
  EXPECT_EQ(m.volume, QRect(m.mute.left() + 33 + 1, 7, 70, 20));
  EXPECT_EQ(PlaceMediaBar(800, 600, false, pos, mute, volume).bar.top(), 600);
  // Too narrow: the slider keeps a width of 100.
  EXPECT_EQ(PlaceMediaBar(250, 600, true, pos, mute, volume).position.width(), 100);
}

using test::Recorder;

class MediaViewTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { MciSetAudioOutput("null"); }
  void SetUp() override {
    m_nVolume = AfxGetQuorvinApp()->m_nMediaVolume;
    m_fx.Frame()->resize(1000, 700);
    test::ProcessEvents(10);
  }
  void TearDown() override { AfxGetQuorvinApp()->m_nMediaVolume = m_nVolume; }
  // A view on a recording backend, in the frame's right-hand place.
  CMediaView* FakeView(Recorder& r) {
    auto* view = new CMediaView(m_fx.Doc(), nullptr, r.Backend());
    m_views.emplace_back(view);
    view->resize(500, 440);
    view->show();
    return view;
  }
  void Open(CMediaView* view, const std::string& path) {
    m_fx.Doc()->m_strMediaPath = path;
    view->OpenMedia();
  }
  CMediaView* OpenInFrame(const std::string& path) {
    EXPECT_TRUE(m_fx.Doc()->OnOpenDocument(path));
    test::ProcessEvents(20);
    auto* view = dynamic_cast<CMediaView*>(m_fx.Frame()->GetRightView());
    EXPECT_NE(view, nullptr);
    return view;
  }
  void Zoom(const char* text) {
    CQuorvinCombo* combo = m_fx.Frame()->ZoomCombo();
    combo->setCurrentIndex(combo->findText(text));
    combo->setEditText(text);
  }

  // Each view's recorder outlives it: the view sends "close" as it goes.
  Recorder& NewRecorder() { return m_recorders.emplace_back(); }

  int m_nVolume = 0;
  test::TempDir m_dir;
  test::FrameFixture m_fx;
  std::deque<Recorder> m_recorders;
  std::vector<std::unique_ptr<CMediaView>> m_views;
};

TEST_F(MediaViewTest, OpensAudioOnceWithTheStoredSoundState) {
  Recorder& r = NewRecorder();
  r.answers["status QuorvinMedia length"] = {0, "1500"};
  r.answers["status QuorvinMedia volume"] = {0, "300"};
  AfxGetQuorvinApp()->m_nMediaVolume = -30;
  CMediaView* view = FakeView(r);
  EXPECT_EQ(view->Bar()->m_sliderVolume.GetPos(), 30);
  Open(view, "/m/song.wav");
  EXPECT_EQ(r.sent[6], "set QuorvinMedia audio all off");
  EXPECT_EQ(r.sent[7], "play QuorvinMedia from 0");
  EXPECT_EQ(r.Count("put "), 0u) << "audio is never placed";
  EXPECT_EQ(r.Count("setaudio QuorvinMedia volume to 300"), 1u) << "the stored volume goes to the new device";
  CCmdUI ui{ID_EDIT_COPY};
  ASSERT_TRUE(view->OnUpdateCommand(ui));
  EXPECT_FALSE(ui.bEnabled);
  EXPECT_TRUE(view->HandlesCommand(ID_EDIT_COPY));
  ui.nID = ID_ZOOM_IN;
  EXPECT_FALSE(view->OnUpdateCommand(ui)) << "the frame owns the zoom rule";
  EXPECT_TRUE(view->HandlesCommand(ID_ZOOM_IN));
  // The bar follows the device's volume and keeps the sound off.
  EXPECT_EQ(view->Bar()->m_nState, CMediaBar::PLAYING);
  EXPECT_EQ(view->Bar()->m_sliderPos.GetRangeMax(), 1500);
  EXPECT_EQ(AfxGetQuorvinApp()->m_nMediaVolume, -30);
  view->Bar()->m_btnMute.click();
  EXPECT_EQ(AfxGetQuorvinApp()->m_nMediaVolume, 30);
  EXPECT_EQ(r.sent.back(), "set QuorvinMedia audio all on");

  const size_t before = r.sent.size();
  Open(view, "/m/song.wav");
  EXPECT_EQ(r.sent.size(), before) << "the same path again sends nothing";
  Open(view, "/m/next.wav");
  EXPECT_EQ(r.sent[before], "close QuorvinMedia ");
}

TEST_F(MediaViewTest, BarPlayStates) {
  Recorder& r = NewRecorder();
  r.answers["status QuorvinMedia length"] = {0, "1500"};
  r.answers["status QuorvinMedia speed"] = {0, "1000"};
  r.answers["status QuorvinMedia position"] = {0, "700"};
  CMediaView* view = FakeView(r);
  CMediaBar* bar = view->Bar();
  Open(view, "/m/song.wav");
  r.sent.clear();
  bar->m_btnPlay.click();  // playing: pause
  EXPECT_EQ(bar->m_nState, CMediaBar::PAUSED);
  bar->Step(-1);  // paused: seeks without playing
  EXPECT_EQ(bar->m_sliderPos.GetPos(), 2);
  bar->m_btnPlay.click();  // paused: play on
  EXPECT_EQ(bar->m_nState, CMediaBar::PLAYING);
  bar->Step(-1);  // playing: seeks and plays on
  bar->m_btnForward.click();
  bar->m_btnReverse.click();
  bar->m_btnStop.click();
  EXPECT_EQ(bar->m_nState, CMediaBar::STOPPED);
  bar->m_sliderPos.SetPos(900);
  bar->m_btnPlay.click();  // stopped: from the start, wherever the slider stands
  EXPECT_EQ(r.sent, (std::vector<std::string>{
                        "pause QuorvinMedia ", "seek QuorvinMedia to 2", "set QuorvinMedia speed 1000",
                        "play QuorvinMedia ", "seek QuorvinMedia to 3", "play QuorvinMedia ",
                        "set QuorvinMedia speed 4000", "play QuorvinMedia ", "set QuorvinMedia speed 1000",
                        "play QuorvinMedia reverse", "stop QuorvinMedia ", "seek QuorvinMedia to start",
                        "set QuorvinMedia speed 1000", "play QuorvinMedia from 0"}));
  // A tick takes the device's position and shows the play time.
  bar->OnTimer();
  EXPECT_EQ(bar->m_sliderPos.GetPos(), 700);
  EXPECT_EQ(m_fx.Frame()->GetStatusText(2), "0:0/0:1");
  // A position of 0 is no end (a device told to play from the start may still answer it);
  // the device's own stop, a position at the length, or a device that does not answer is.
  struct EndCase {
    uint32_t positionRc;
    const char* position;
    uint32_t modeRc;
    const char* mode;
    bool ends;
  } ends[] = {
      {0, "0", 0, "playing", false},
      {0, "1500", 0, "playing", true},
      {0, "900", 0, "stopped", true},
      {MCIERR_INVALID_DEVICE_NAME, "", MCIERR_INVALID_DEVICE_NAME, "", true},
  };
  for (const EndCase& c : ends) {
    bar->Play();
    r.answers["status QuorvinMedia position"] = {c.positionRc, c.position};
    r.answers["status QuorvinMedia mode"] = {c.modeRc, c.mode};
    bar->OnTimer();
    EXPECT_EQ(bar->m_nState, c.ends ? CMediaBar::STOPPED : CMediaBar::PLAYING) << c.position << " " << c.mode;
    EXPECT_EQ(bar->m_bEnded, c.ends) << c.position << " " << c.mode;
  }
  // The volume is applied when the slider is released, keeping the sound state's sign.
  AfxGetQuorvinApp()->m_nMediaVolume = -50;
  bar->m_sliderVolume.SetPos(64);
  bar->OnVolumeChange();
  EXPECT_EQ(AfxGetQuorvinApp()->m_nMediaVolume, -64);
  EXPECT_EQ(r.sent.back(), "setaudio QuorvinMedia volume to 640");
}

// The players' keys in the media view, and a bar that stays legible on a dark palette.
TEST_F(MediaViewTest, KeysPlayPauseAndStepAndTheBarFollowsADarkPalette) {
  Recorder& r = NewRecorder();
  r.answers["status QuorvinMedia length"] = {0, "1500"};
  r.answers["status QuorvinMedia speed"] = {0, "1000"};
  CMediaView* view = FakeView(r);
  CMediaBar* bar = view->Bar();
  Open(view, "/m/song.wav");
  ASSERT_EQ(bar->m_nState, CMediaBar::PLAYING);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Space);
  EXPECT_EQ(bar->m_nState, CMediaBar::PAUSED);
  const int at = bar->m_sliderPos.GetPos();
  QTest::keyClick(view, Qt::Key_L);
  EXPECT_EQ(bar->m_sliderPos.GetPos(), at + 1);
  QTest::keyClick(view, Qt::Key_J);
  EXPECT_EQ(bar->m_sliderPos.GetPos(), at);
  QTest::keyClick(view, Qt::Key_K);
  EXPECT_EQ(bar->m_nState, CMediaBar::PLAYING);
  QTest::keyClick(view, Qt::Key_Space, Qt::ControlModifier);  // not a player key
  EXPECT_EQ(bar->m_nState, CMediaBar::PLAYING);
  // Every control of the bar has a name for screen readers.
  EXPECT_FALSE(bar->accessibleName().isEmpty());
  for (const QWidget* w : bar->findChildren<QWidget*>()) EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();

  const QPalette light = QApplication::palette();
  QPalette dark;
  for (auto [role, colour] : {std::pair{QPalette::Window, QColor(0x30, 0x30, 0x30)}, {QPalette::WindowText, QColor(Qt::white)},
                              {QPalette::Button, QColor(0x35, 0x35, 0x35)}, {QPalette::ButtonText, QColor(Qt::white)},
                              {QPalette::Light, QColor(0x50, 0x50, 0x50)}, {QPalette::Mid, QColor(0x28, 0x28, 0x28)},
                              {QPalette::Dark, QColor(0x18, 0x18, 0x18)}, {QPalette::Base, QColor(0x20, 0x20, 0x20)},
                              {QPalette::Text, QColor(Qt::white)}})
    dark.setColor(role, colour);
  QApplication::setPalette(dark);
  CMediaView* darkView = FakeView(NewRecorder());
  darkView->resize(500, 200);
  KeepScreenshot(darkView->Bar()->grab().toImage(), "media-bar-dark");
  test::ProcessEvents(20);
  KeepScreenshot(m_fx.Frame()->grab().toImage(), "frame-dark");
  // The play image (its middle) stands out from the bar's face in either palette.
  const auto playInk = [] { return qGray(LoadStripImage(IDB_BUTTONS_OUT, 26, 0).pixel(13, 13)); };
  EXPECT_GT(playInk(), 200);
  EXPECT_LT(qGray(LoadMediaBitmap(IDB_POS_CHANNEL).pixel(0, 0)), 80);
  QApplication::setPalette(light);
  EXPECT_LT(playInk(), 100);
}

TEST_F(MediaViewTest, FailedOpenShowsTheErrorAndKeepsTheBar) {
  Recorder& r = NewRecorder();
  r.answers["open"] = {MCIERR_FILE_NOT_FOUND, ""};
  CMediaView* view = FakeView(r);
  const size_t shown = UnattendedMessages().size();
  Open(view, "/m/gone file.wav");
  ASSERT_EQ(UnattendedMessages().size(), shown + 1);
  EXPECT_EQ(UnattendedMessages().back(),
            QString("error %1\nopen \"/m/gone file.wav\" type waveaudio alias QuorvinMedia\n    /m/gone file.wav")
                .arg(MCIERR_FILE_NOT_FOUND));
  EXPECT_EQ(view->Bar()->m_nState, CMediaBar::STOPPED);
  EXPECT_EQ(view->Bar()->m_sliderPos.GetRangeMax(), 100);
  EXPECT_EQ(r.sent.size(), 1u);
  Open(view, "/m/gone file.wav");
  EXPECT_EQ(r.sent.size(), 1u) << "also a failed path is not tried again";
}

TEST_F(MediaViewTest, PlaysVideoLaidOutByTheZoomBox) {
  const std::string clip = test::MakeClip(m_dir.File("my clip.avi"));
  ASSERT_FALSE(clip.empty());
  Zoom("X%");
  CMediaView* view = OpenInFrame(clip);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->m_bHasVideo);
  EXPECT_EQ(view->m_rcNatural.size(), QSize(320, 240));
  EXPECT_EQ(view->m_player.m_nFrameRate, 25);
  EXPECT_EQ(view->m_player.m_nLength, 50);
  EXPECT_EQ(view->Bar()->m_nState, CMediaBar::PLAYING);
  view->setFixedSize(500, 440);
  test::ProcessEvents(20);
  QWidget* display = view->m_player.GetWindowHandle();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->geometry(), QRect(0, 12, 500, 375));
  EXPECT_EQ(view->Bar()->geometry(), QRect(0, 400, 500, 50));

  Zoom("200%");
  m_fx.Frame()->RedrawRightView(VIEW_MEDIA);
  EXPECT_EQ(display->geometry(), QRect(-70, -40, 640, 480));
  m_fx.Frame()->ExecuteCommand(ID_ZOOM_FULL);
  EXPECT_EQ(m_fx.Frame()->GetZoomText(), "100%");
  EXPECT_EQ(display->geometry(), QRect(90, 80, 320, 240));
  m_fx.Frame()->ExecuteCommand(ID_ZOOM_IN);
  EXPECT_NE(m_fx.Frame()->GetZoomText(), "100%");
  m_fx.Frame()->ExecuteCommand(ID_ZOOM_FIT);
  EXPECT_EQ(m_fx.Frame()->GetZoomText(), "X%");
  m_fx.Frame()->ExecuteCommand(ID_ZOOM_OUT);
  EXPECT_EQ(m_fx.Frame()->GetZoomText(), "100%") << "from fit, zoom out goes to full size";

  view->setFocus();
  EXPECT_TRUE(m_fx.Frame()->QueryCommand(ID_EDIT_COPY).bEnabled);
  QApplication::clipboard()->clear();
  for (int i = 0; i < 40 && QApplication::clipboard()->image().isNull(); ++i) {
    test::ProcessEvents(50);
    m_fx.Frame()->ExecuteCommand(ID_EDIT_COPY);
  }
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(320, 240));
  view->grab().save(QString::fromStdString(m_dir.File("shot.png")));

  // The state object tells what is open.
  QJsonObject state;
  view->ContributeState(state);
  const QJsonObject media = state["media"].toObject();
  EXPECT_EQ(media["deviceType"].toString(), "digitalvideo");
  EXPECT_EQ(media["length"].toInt(), 50);
  EXPECT_EQ(media["videoSize"].toArray(), (QJsonArray{320, 240}));

  // Played to the end, the bar stops by itself.
  for (int i = 0; i < 30 && view->Bar()->m_nState == CMediaBar::PLAYING; ++i) test::ProcessEvents(500);
  EXPECT_EQ(view->Bar()->m_nState, CMediaBar::STOPPED);
  EXPECT_EQ(m_fx.Frame()->GetStatusText(1), "digitalvideo");
}

TEST_F(MediaViewTest, ContextMenuAndMouseActions) {
  const std::string wav = test::WriteWav(m_dir.File("tone.wav"), 1000);
  CMediaView* view = OpenInFrame(wav);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->m_player.m_nLength, 1000);
  std::unique_ptr<QMenu> menu = view->BuildContextMenu();
  std::vector<int> ids;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) ids.push_back(a->data().toInt());
  EXPECT_EQ(ids, (std::vector<int>{ID_ZOOM_OUT, ID_ZOOM_IN, ID_ZOOM_FIT, ID_ZOOM_FULL, ID_VIEW_FULLSCREEN,
                                   ID_FILE_FIRST, ID_FILE_PREVIOUS, ID_FILE_NEXT, ID_FILE_LAST, ID_EDIT_COPY,
                                   ID_FILE_SAVE_AS, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW}));
  QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_TRUE(m_fx.Frame()->IsFullScreen());
  test::ProcessEvents(20);
  menu = view->BuildContextMenu();
  EXPECT_EQ(menu->actions().size(), 15) << "no print entries in full screen";
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_FALSE(m_fx.Frame()->IsFullScreen());
}

TEST_F(MediaViewTest, BarHidesInFullScreenWhileThePointerRests) {
  const std::string clip = test::MakeClip(m_dir.File("clip.avi"), 4);
  ASSERT_FALSE(clip.empty());
  CMediaView* view = OpenInFrame(clip);
  ASSERT_NE(view, nullptr);
  CMediaBar* bar = view->Bar();
  m_fx.Frame()->ToggleFullScreen();
  test::ProcessEvents(50);
  view->RelayoutVideo();
  ASSERT_TRUE(view->m_bFullScreenLayout);
  const QPoint middle = view->mapToGlobal(QPoint(view->width() / 2, view->height() / 3));
  QCursor::setPos(middle);
  bar->OnTimer();  // the pointer moved: shown
  for (int tick = 1; tick <= 4; ++tick) {
    bar->OnTimer();
    EXPECT_TRUE(bar->m_bShown) << tick;
  }
  bar->OnTimer();
  EXPECT_FALSE(bar->m_bShown) << "hidden on the fifth tick of rest";
  EXPECT_EQ(bar->geometry().top(), view->height());
  QCursor::setPos(middle + QPoint(3, 0));
  bar->OnTimer();
  EXPECT_TRUE(bar->m_bShown);
  EXPECT_EQ(bar->geometry().top(), view->height() - MEDIA_BAR_CY);
  // Resting in the bottom 40 pixels keeps it.
  QCursor::setPos(view->mapToGlobal(QPoint(10, view->height() - 10)));
  for (int tick = 0; tick < 8; ++tick) bar->OnTimer();
  EXPECT_TRUE(bar->m_bShown);
  // Out of full screen it never hides.
  m_fx.Frame()->LeaveFullScreen();
  test::ProcessEvents(50);
  EXPECT_FALSE(view->m_bFullScreenLayout);
  QCursor::setPos(middle);
  for (int tick = 0; tick < 8; ++tick) bar->OnTimer();
  EXPECT_TRUE(bar->m_bShown);
}

TEST_F(MediaViewTest, DamagedFileShowsItsMessageInTheFrame) {
  const std::string bad = m_dir.Write("broken clip.avi", std::string(3000, '\x11'));
  const size_t shown = UnattendedMessages().size();
  CMediaView* view = OpenInFrame(bad);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(UnattendedMessages().size(), shown + 1);
  EXPECT_TRUE(UnattendedMessages().back().startsWith("The file cannot be played"));
  EXPECT_TRUE(UnattendedMessages().back().endsWith("\n    " + QString::fromStdString(bad)));
  EXPECT_FALSE(view->m_bHasVideo);
  view->setFocus();
  EXPECT_FALSE(m_fx.Frame()->QueryCommand(ID_EDIT_COPY).bEnabled);
  // The bar's commands go to an alias that is not open: play, and the next tick stops.
  view->Bar()->m_btnPlay.click();
  EXPECT_EQ(view->Bar()->m_nState, CMediaBar::PLAYING);
  view->Bar()->OnTimer();
  EXPECT_EQ(view->Bar()->m_nState, CMediaBar::STOPPED);
}

TEST_F(MediaViewTest, PointerOverTheVideoReachesTheViewAndTheWheelWalksTheFiles) {
  const std::string clip = test::MakeClip(m_dir.File("a clip.avi"));
  ASSERT_FALSE(clip.empty());
  const std::string wav = test::WriteWav(m_dir.File("b tone.wav"), 1000);
  CMediaView* view = OpenInFrame(clip);
  ASSERT_NE(view, nullptr);
  QWidget* display = view->m_player.GetWindowHandle();
  ASSERT_NE(display, nullptr);
  struct Presses : QObject {
    int right = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) ++right;
      return false;
    }
  } presses;
  view->installEventFilter(&presses);
  const QPoint overVideo = display->geometry().center();
  QTest::mouseClick(view->window()->windowHandle(), Qt::RightButton, {}, view->mapTo(view->window(), overVideo));
  EXPECT_EQ(presses.right, 1) << "the display window lets the view take the click";

  QWheelEvent down(QPointF(overVideo), QPointF(view->mapToGlobal(overVideo)), QPoint(), QPoint(0, -120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &down);
  test::ProcessEvents(50);
  EXPECT_EQ(m_fx.Doc()->m_strMediaPath, wav);
  auto* next = dynamic_cast<CMediaView*>(m_fx.Frame()->GetRightView());
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->m_strPath, wav);
  QWheelEvent up(QPointF(10, 10), QPointF(next->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, 120), Qt::NoButton,
                 Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(next, &up);
  test::ProcessEvents(50);
  EXPECT_EQ(m_fx.Doc()->m_strMediaPath, clip);
}

}  // namespace

TEST_F(MediaViewTest, AViewLeavingThePaneLetsItsDeviceGoAtOnce) {
  const test::TempDir& dir = m_dir;
  const std::string first = test::WriteWav(dir.File("first.wav"), 3000);
  const std::string second = test::WriteWav(dir.File("second.wav"), 3000);
  QImage picture(32, 24, QImage::Format_RGB32);
  picture.fill(Qt::gray);
  const std::string image = dir.File("between.png");
  ASSERT_TRUE(picture.save(QString::fromStdString(image)));
  const size_t messages = UnattendedMessages().size();
  OpenInFrame(first);
  // The old view is deleted only later; the next media view opens the same alias at once.
  ASSERT_TRUE(m_fx.Doc()->OnOpenDocument(image));
  CMediaView* view = OpenInFrame(second);
  ASSERT_NE(view, nullptr);
  test::ProcessEvents(600);  // the old bar would have polled by now
  EXPECT_EQ(UnattendedMessages().size(), messages) << (UnattendedMessages().empty() ? "" : UnattendedMessages().back().toStdString());
  QJsonObject state;
  view->ContributeState(state);
  EXPECT_EQ(state["media"].toObject()["state"].toString(), "playing");
  EXPECT_EQ(state["media"].toObject()["path"].toString().toStdString(), second);
}
