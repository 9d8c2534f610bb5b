// Real clips chosen in the explorer tree and driven through the bar with the mouse, as a
// user does: they play on, stop, play again after the stop and after the end, run
// backwards, step and seek while paused; the bar stays on top of a large picture; a volume
// of 0 is silence; MIDI plays through the synthesizer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QWindow>
#include <cctype>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <QJsonArray>
#include <QJsonObject>

#include "MediaTestSupport.h"
#include "TestSupport.h"
#include "app/MessageBox.h"
#include "app/QuorvinApp.h"
#include "frame/MainFrame.h"
#include "frame/QuorvinCombo.h"
#include "media/MediaBar.h"
#include "media/MediaView.h"
#include "platform/mci/Mci.h"
#include "tree/LeftView.h"

namespace {

struct Clip {
  const char* name;
  int width, height;  // 0: no picture
  bool sound;
  double seconds;
};

std::string LastMessage() { return UnattendedMessages().empty() ? "" : UnattendedMessages().back().toStdString(); }

std::ostream& operator<<(std::ostream& os, const Clip& c) { return os << c.name; }

class MediaPlayback : public ::testing::Test {
protected:
  static void SetUpTestSuite() { MciSetAudioOutput("null"); }
  void SetUp() override {
    m_nVolume = AfxGetQuorvinApp()->m_nMediaVolume;
    AfxGetQuorvinApp()->m_nMediaVolume = 50;
    m_fx.Frame()->resize(1000, 700);
    m_fx.Frame()->show();
    test::ProcessEvents(10);
  }
  void TearDown() override {
    m_fx.Frame()->LeaveFullScreen();
    AfxGetQuorvinApp()->m_nMediaVolume = m_nVolume;
  }

  std::string Make(const Clip& c) { return test::MakeMedia(m_dir.File(c.name), c.seconds, c.width, c.height, c.sound); }
  // Chosen in the tree, as a user picks a file.
  CMediaView* Choose(const std::string& path) {
    EXPECT_TRUE(m_fx.Frame()->GetLeftView()->SelectPath(path)) << path;
    test::ProcessEvents(20);
    auto* view = dynamic_cast<CMediaView*>(m_fx.Frame()->GetRightView());
    EXPECT_NE(view, nullptr) << path;
    return view;
  }
  // A click through the main window at the middle of a control, as the pointer gives it.
  void Click(QWidget* control, QPoint at = {}) {
    const QPoint local = at.isNull() ? control->rect().center() : at;
    QTest::mouseClick(m_fx.Frame()->windowHandle(), Qt::LeftButton, {}, control->mapTo(m_fx.Frame(), local));
    test::ProcessEvents(5);
  }
  // Lets it play for the given time, failing when the bar stops on the way.
  void PlaysOnFor(CMediaBar* bar, int ms, const char* what) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      test::ProcessEvents(50);
      ASSERT_EQ(bar->m_nState, CMediaBar::PLAYING) << what << " stopped after " << t.elapsed() << " ms";
    }
  }
  int DevicePosition(CMediaView* view) { return view->m_player.GetPosition(); }

  int m_nVolume = 0;
  test::TempDir m_dir;
  test::FrameFixture m_fx;
};

class EveryClip : public MediaPlayback, public ::testing::WithParamInterface<Clip> {};

// Picture and sound, picture only, sound only, a 1080p clip, in the containers in use today.
INSTANTIATE_TEST_SUITE_P(Clips, EveryClip,
                         ::testing::Values(Clip{"picture and sound.avi", 320, 240, true, 3},
                                           Clip{"picture only.mkv", 320, 240, false, 3},
                                           Clip{"sound only.flac", 0, 0, true, 3},
                                           Clip{"sound.opus", 0, 0, true, 3},
                                           Clip{"web clip.webm", 320, 240, true, 3},
                                           Clip{"large 1080p.mp4", 1920, 1080, true, 3}),
                         [](const auto& info) {
                           std::string name;
                           for (char ch : std::string(info.param.name))
                             if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                           return name;
                         });

TEST_P(EveryClip, PlaysToTheEndAfterStartStopAndEnd) {
  const Clip c = GetParam();
  const std::string path = Make(c);
  ASSERT_FALSE(path.empty()) << "ffmpeg could not make " << c.name;
  CMediaView* view = Choose(path);
  ASSERT_NE(view, nullptr);
  CMediaBar* bar = view->Bar();
  ASSERT_EQ(bar->m_nState, CMediaBar::PLAYING) << LastMessage();
  EXPECT_EQ(view->m_bHasVideo, c.width > 0);
  PlaysOnFor(bar, 2000, "the first play");
  EXPECT_GT(bar->m_nLastPos, bar->m_sliderPos.GetRangeMax() / 3) << "the position moves on";

  Click(&bar->m_btnStop);
  EXPECT_EQ(bar->m_nState, CMediaBar::STOPPED);
  EXPECT_FALSE(bar->m_bEnded);
  Click(&bar->m_btnPlay);
  PlaysOnFor(bar, 1200, "play after stop");

  // Played out, the bar stops by itself and says so; play starts it again.
  for (int i = 0; i < 100 && bar->m_nState == CMediaBar::PLAYING; ++i) test::ProcessEvents(50);
  EXPECT_EQ(bar->m_nState, CMediaBar::STOPPED);
  EXPECT_TRUE(bar->m_bEnded);
  Click(&bar->m_btnPlay);
  EXPECT_FALSE(bar->m_bEnded);
  PlaysOnFor(bar, 1200, "play after the end");

  // Fast forward keeps playing too, to the end.
  Click(&bar->m_btnStop);
  Click(&bar->m_btnPlay);
  test::ProcessEvents(300);
  Click(&bar->m_btnForward);
  PlaysOnFor(bar, 300, "fast forward");
  for (int i = 0; i < 60 && bar->m_nState == CMediaBar::PLAYING; ++i) test::ProcessEvents(50);
  EXPECT_TRUE(bar->m_bEnded) << "four times as fast, the clip ends well within 3 s";
}

TEST_F(MediaPlayback, ReversePlayRunsBackFromWhereItStands) {
  // All made before the tree first lists their folder.
  const Clip clips[] = {Clip{"back.avi", 320, 240, true, 4}, Clip{"back.flac", 0, 0, true, 4}};
  std::vector<std::string> paths;
  for (const Clip& c : clips) paths.push_back(Make(c));
  for (size_t n = 0; n < paths.size(); ++n) {
    const Clip& c = clips[n];
    const std::string& path = paths[n];
    ASSERT_FALSE(path.empty());
    CMediaView* view = Choose(path);
    ASSERT_NE(view, nullptr);
    CMediaBar* bar = view->Bar();
    PlaysOnFor(bar, 1800, c.name);
    Click(&bar->m_btnReverse);
    const int from = DevicePosition(view);
    const int tolerance = view->m_bHasVideo ? 1 : 50;  // a frame, or 50 ms
    for (int i = 0; i < 16; ++i) {
      test::ProcessEvents(50);
      EXPECT_LE(DevicePosition(view), from + tolerance) << c.name << ": no jump forward on turning round";
    }
    EXPECT_TRUE(test::WaitUntil([&] { return DevicePosition(view) < from; })) << c.name << " runs backwards";
    EXPECT_EQ(bar->m_nState, CMediaBar::PLAYING);
    // Back at the start it stops as at an end.
    test::WaitUntil([&] { return bar->m_nState != CMediaBar::PLAYING; }, 30000);
    EXPECT_EQ(bar->m_nState, CMediaBar::STOPPED) << c.name;
    m_fx.Frame()->GetLeftView()->SelectPath(m_dir.Path());
    test::ProcessEvents(20);
  }
}

TEST_F(MediaPlayback, StepsAndSeeksWhilePausedLandExactly) {
  // All made before the tree first lists their folder.
  const Clip clips[] = {Clip{"step.mp4", 320, 240, true, 4}, Clip{"step.ogg", 0, 0, true, 4}};
  std::vector<std::string> paths;
  for (const Clip& c : clips) paths.push_back(Make(c));
  for (size_t n = 0; n < paths.size(); ++n) {
    const Clip& c = clips[n];
    const std::string& path = paths[n];
    ASSERT_FALSE(path.empty());
    CMediaView* view = Choose(path);
    ASSERT_NE(view, nullptr);
    CMediaBar* bar = view->Bar();
    const bool video = view->m_bHasVideo;
    const int tolerance = video ? 1 : 50;
    test::ProcessEvents(600);
    Click(&bar->m_btnPlay);  // pause
    ASSERT_EQ(bar->m_nState, CMediaBar::PAUSED);
    // The step's right arrow: one unit forward, paused still.
    const int before = bar->m_sliderPos.GetPos();
    Click(&bar->m_spinStep, QPoint(bar->m_spinStep.width() * 3 / 4, bar->m_spinStep.height() / 2));
    EXPECT_EQ(bar->m_sliderPos.GetPos(), before + 1) << c.name;
    EXPECT_EQ(bar->m_nState, CMediaBar::PAUSED);
    test::ProcessEvents(300);
    EXPECT_NEAR(DevicePosition(view), before + 1, tolerance) << c.name;
    // A seek while paused: the device stands where it was sent.
    const int target = bar->m_sliderPos.GetRangeMax() / 2;
    bar->m_sliderPos.SetPos(target);
    bar->SeekToSlider();
    test::ProcessEvents(400);
    EXPECT_NEAR(DevicePosition(view), target, tolerance) << c.name;
    EXPECT_NEAR(DevicePosition(view), target, tolerance) << c.name << ", asked again";
    // Play goes on from there.
    QElapsedTimer played;
    played.start();
    Click(&bar->m_btnPlay);
    test::ProcessEvents(500);
    const auto units = [&](qint64 ms) { return static_cast<int>(video ? ms * 25 / 1000 : ms); };
    const int now = DevicePosition(view);
    EXPECT_GT(now, target + units(200)) << c.name;
    EXPECT_LT(now, target + units(played.elapsed() + 200)) << c.name;
    m_fx.Frame()->GetLeftView()->SelectPath(m_dir.Path());
    test::ProcessEvents(20);
  }
}

// The bar's pixels in a grab of the main window, compared with the bar drawn alone.
bool BarShowsInWindow(CMainFrame* frame, CMediaBar* bar) {
  const QImage window = frame->grab().toImage();
  const QImage alone = bar->grab().toImage();
  const QPoint at = bar->mapTo(frame, QPoint(0, 0));
  const int visible = std::min(alone.height(), frame->height() - at.y());
  int same = 0, total = 0;
  for (int y = 2; y < std::min(visible, 36); y += 3)
    for (int x = 0; x < alone.width(); x += 7, ++total)
      same += window.pixel(at.x() + x, at.y() + y) == alone.pixel(x, y);
  return total > 0 && same > total * 9 / 10;
}

TEST_F(MediaPlayback, TheBarStaysOnTopOfALargePicture) {
  const std::string path = Make(Clip{"large.mp4", 1920, 1080, false, 4});
  ASSERT_FALSE(path.empty());
  CQuorvinCombo* zoom = m_fx.Frame()->ZoomCombo();
  for (const char* text : {"100%", "200%", "X%"}) {
    zoom->setCurrentIndex(zoom->findText(text));
    zoom->setEditText(text);
    m_fx.Frame()->GetLeftView()->SelectPath(m_dir.Path());
    test::ProcessEvents(20);
    CMediaView* view = Choose(path);
    ASSERT_NE(view, nullptr);
    test::ProcessEvents(300);
    EXPECT_TRUE(view->IsBarVisible()) << text;
    EXPECT_TRUE(BarShowsInWindow(m_fx.Frame(), view->Bar())) << text;
    if (std::string(text) == "100%") {
      m_fx.Frame()->grab().save(QString::fromStdString(m_dir.File("bar over 1080p.png")));
      if (const char* keep = std::getenv("QUORVIN_KEEP_SHOTS")) m_fx.Frame()->grab().save(QString(keep) + "/bar-over-1080p.png");
    }
    // Its buttons answer the pointer.
    Click(&view->Bar()->m_btnStop);
    EXPECT_EQ(view->Bar()->m_nState, CMediaBar::STOPPED) << text;
  }
  // In full screen the shown bar lies on the picture too.
  CMediaView* view = dynamic_cast<CMediaView*>(m_fx.Frame()->GetRightView());
  ASSERT_NE(view, nullptr);
  m_fx.Frame()->ToggleFullScreen();
  test::ProcessEvents(100);
  view->RelayoutVideo();
  view->Bar()->PlaceBar(true);
  test::ProcessEvents(50);
  EXPECT_TRUE(view->IsBarVisible());
  QJsonObject state;
  view->ContributeState(state);
  EXPECT_TRUE(state["media"].toObject()["barVisible"].toBool());
  EXPECT_EQ(state["media"].toObject()["barRect"].toArray(),
            (QJsonArray{0, view->height() - MEDIA_BAR_CY, view->width(), MEDIA_BAR_CY}));
}

TEST_F(MediaPlayback, AVolumeOfZeroIsSilenceAndStays) {
  const std::string first = Make(Clip{"quiet one.flac", 0, 0, true, 2});
  const std::string second = Make(Clip{"quiet two.avi", 320, 240, true, 2});
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  AfxGetQuorvinApp()->m_nMediaVolume = 0;
  for (const std::string& path : {first, second}) {
    CMediaView* view = Choose(path);
    ASSERT_NE(view, nullptr);
    CMediaBar* bar = view->Bar();
    EXPECT_EQ(bar->m_sliderVolume.GetPos(), 0) << path;
    EXPECT_EQ(view->m_player.GetVolume(), 0) << path;
    EXPECT_EQ(AfxGetQuorvinApp()->m_nMediaVolume, 0) << path;
    // The button shows the sound-off image, as at a negative volume.
    QImage off = bar->m_btnMute.grab().toImage();
    AfxGetQuorvinApp()->m_nMediaVolume = -30;
    CMediaBar reference(view);
    reference.m_btnMute.resize(bar->m_btnMute.size());
    EXPECT_EQ(off, reference.m_btnMute.grab().toImage()) << path;
    AfxGetQuorvinApp()->m_nMediaVolume = 0;
  }
  // Sound on from 0 comes back at a volume that can be heard.
  CMediaView* view = dynamic_cast<CMediaView*>(m_fx.Frame()->GetRightView());
  Click(&view->Bar()->m_btnMute);
  EXPECT_GT(AfxGetQuorvinApp()->m_nMediaVolume, 0);
  EXPECT_EQ(view->Bar()->m_sliderVolume.GetPos(), AfxGetQuorvinApp()->m_nMediaVolume);
  EXPECT_EQ(view->m_player.GetVolume(), AfxGetQuorvinApp()->m_nMediaVolume);
}

TEST_F(MediaPlayback, MidiPlaysThroughTheSynthesizer) {
  const std::string song = test::WriteMidi(m_dir.File("a little song.mid"), 4);
  const std::string bad = m_dir.Write("not a song.midi", "MThd this is not MIDI at all");
  CMediaView* view = Choose(song);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Bar()->m_nState, CMediaBar::PLAYING) << LastMessage();
  EXPECT_EQ(view->m_player.m_strDeviceType, "sequencer");
  EXPECT_FALSE(view->m_bHasVideo);
  // Four half-second notes and the last one's ring.
  EXPECT_GE(view->m_player.m_nLength, 2000);
  EXPECT_LE(view->m_player.m_nLength, 3500);
  PlaysOnFor(view->Bar(), 1000, "MIDI");
  EXPECT_GT(view->Bar()->m_nLastPos, 500);

  const size_t shown = UnattendedMessages().size();
  Choose(bad);
  ASSERT_EQ(UnattendedMessages().size(), shown + 1);
  EXPECT_TRUE(UnattendedMessages().back().startsWith("The file cannot be played"))
      << UnattendedMessages().back().toStdString();
}

// The synthesized sound lives in a hidden file of the temporary folder while the song is
// open, and one that a killed run left there is removed by the next render.
TEST_F(MediaPlayback, MidiSoundIsATemporaryThatNothingOutlives) {
  const std::string song = test::WriteMidi(m_dir.File("song.mid"), 2);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string stale = m_dir.Write("tmp/.quorvin-" + std::to_string(child) + "-aB3dE6", "the sound of a killed run");
  const std::string tmp = m_dir.File("tmp");
  const auto names = [&] {
    QStringList list = QDir(QString::fromStdString(tmp)).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return list;
  };
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string saved = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  CMediaView* view = Choose(song);
  if (oldTmp) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Bar()->m_nState, CMediaBar::PLAYING) << LastMessage();
  EXPECT_NE(::access(stale.c_str(), F_OK), 0) << "the stale sound is still there";
  const QStringList during = names();
  ASSERT_EQ(during.size(), 1) << during.join(' ').toStdString();
  EXPECT_TRUE(during[0].startsWith(QString(".quorvin-%1-").arg(::getpid()))) << during[0].toStdString();
  m_fx.Frame()->GetLeftView()->SelectPath(m_dir.Path());
  EXPECT_TRUE(test::WaitUntil([&] { return names().isEmpty(); })) << "the sound outlived its song";
}

TEST_F(MediaPlayback, MidiWithoutASoundFontSaysWhatIsMissing) {
  const std::string song = test::WriteMidi(m_dir.File("song.mid"), 2);
  ::setenv("QUORVIN_SOUNDFONT", m_dir.File("missing.sf2").c_str(), 1);
  const size_t shown = UnattendedMessages().size();
  Choose(song);
  ::unsetenv("QUORVIN_SOUNDFONT");
  ASSERT_EQ(UnattendedMessages().size(), shown + 1);
  EXPECT_TRUE(UnattendedMessages().back().startsWith("MIDI files need a General MIDI sound font"))
      << UnattendedMessages().back().toStdString();
}

}  // namespace
