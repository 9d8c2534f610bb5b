#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QWindow>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "MediaTestSupport.h"
#include "TestSupport.h"
#include "platform/mci/Mci.h"
#include "platform/mci/MciText.h"

namespace {

struct Sent {
  uint32_t rc;
  std::string reply;
};

Sent Send(const std::string& command) {
  char reply[100];
  const uint32_t rc = MciSendString(command, reply, sizeof reply);
  return {rc, reply};
}

class MciTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { MciSetAudioOutput("null"); }
  void TearDown() override { Send("close all"); }
  test::TempDir m_dir;
};

TEST(MciText, SplitsWordsAndQuotedArguments) {
  struct Case {
    std::string text;
    bool ok;
    std::vector<std::string> words;
  } cases[] = {
      {"play  x from 0", true, {"play", "x", "from", "0"}},
      {"open \"/a b/c.wav\" type waveaudio", true, {"open", "/a b/c.wav", "type", "waveaudio"}},
      {"open \"q\\\"uote\\\\d\" x", true, {"open", "q\"uote\\d", "x"}},
      {"open \"line\nbreak\"", true, {"open", "line\nbreak"}},
      {"open \"unclosed", false, {}},
      {"   ", true, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words;
    EXPECT_EQ(mci::SplitCommand(c.text, words), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(words, c.words) << c.text;
  }
  std::vector<std::string> words;
  const std::string odd = "/tmp/a \"b\" \\c \xff\n.wav";
  ASSERT_TRUE(mci::SplitCommand("open " + MciQuote(odd) + " type waveaudio", words));
  EXPECT_EQ(words[1], odd);
}

TEST(MciText, ConvertsBetweenSecondsAndUnits) {
  EXPECT_EQ(mci::UnitsFromSeconds(1.5, false, 0), 1500);
  EXPECT_EQ(mci::UnitsFromSeconds(2.0, true, 25), 50);
  EXPECT_EQ(mci::UnitsFromSeconds(-1, false, 0), 0);
  EXPECT_DOUBLE_EQ(mci::SecondsFromUnits(25, true, 25), 1.0);
  EXPECT_DOUBLE_EQ(mci::SecondsFromUnits(25, true, 0), 0.0);
  EXPECT_DOUBLE_EQ(mci::SecondsFromUnits(700, false, 25), 0.7);
  long long v = 0;
  EXPECT_TRUE(mci::ParseInteger("-12", v));
  EXPECT_EQ(v, -12);
  for (const char* bad : {"", "-", "1x", "99999999999999999999"}) EXPECT_FALSE(mci::ParseInteger(bad, v)) << bad;
}

TEST(MciText, ErrorTextsAreCutToTheBuffer) {
  char text[100];
  EXPECT_TRUE(MciGetErrorString(MCIERR_FILE_NOT_FOUND, text, sizeof text));
  EXPECT_STREQ(text, "The file was not found.");
  char small[5];
  EXPECT_TRUE(MciGetErrorString(MCIERR_FILE_NOT_FOUND, small, sizeof small));
  EXPECT_STREQ(small, "The ");
  EXPECT_FALSE(MciGetErrorString(12345, text, sizeof text));
}

TEST_F(MciTest, BadCommandsGiveTheirCodes) {
  const std::string wav = test::WriteWav(m_dir.File("t.wav"), 500);
  const std::string damaged = m_dir.Write("bad.wav", std::string(4000, '\x5a'));
  const std::string truncated = m_dir.Write("cut.wav", test::ReadFile(wav).substr(0, 20));
  const std::string fifo = m_dir.File("pipe.wav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string command;
    uint32_t rc;
  } cases[] = {
      {"", MCIERR_MISSING_COMMAND_STRING},
      {"dance x", MCIERR_UNRECOGNIZED_COMMAND},
      {"play nothing", MCIERR_INVALID_DEVICE_NAME},
      {"open \"" + wav, MCIERR_NO_CLOSING_QUOTE},
      {"open " + MciQuote(wav) + " type gramophone alias a", MCIERR_INVALID_DEVICE_NAME},
      {"open " + MciQuote(wav) + " type cdaaudio alias a", MCIERR_INVALID_DEVICE_NAME},
      {"open " + MciQuote(wav) + " alias a", MCIERR_DEVICE_TYPE_REQUIRED},
      {"open " + MciQuote(m_dir.File("missing.wav")) + " type waveaudio alias a", MCIERR_FILE_NOT_FOUND},
      {"open " + MciQuote(m_dir.Path()) + " type waveaudio alias a", MCIERR_INVALID_FILE},
      {"open " + MciQuote(fifo) + " type waveaudio alias a", MCIERR_INVALID_FILE},
      {"open " + MciQuote(damaged) + " type waveaudio alias a", MCIERR_INVALID_FILE},
      {"open " + MciQuote(truncated) + " type waveaudio alias a", MCIERR_INVALID_FILE},
      {"open " + MciQuote(wav) + " type mpegvideo alias a parent 999999", MCIERR_NO_WINDOW},
  };
  for (const auto& c : cases) EXPECT_EQ(Send(c.command).rc, c.rc) << c.command;
  EXPECT_EQ(Send("status a length").rc, MCIERR_INVALID_DEVICE_NAME) << "a failed open leaves no alias";
}

TEST_F(MciTest, PlaysAndQueriesAudio) {
  const std::string wav = test::WriteWav(m_dir.File("tone.wav"), 1500);
  ASSERT_EQ(Send("open " + MciQuote(wav) + " type waveaudio alias QuorvinMedia").rc, 0u);
  EXPECT_EQ(Send("open " + MciQuote(wav) + " type waveaudio alias quorvinmedia").rc, MCIERR_DUPLICATE_ALIAS);
  EXPECT_EQ(Send("capability QuorvinMedia device type").reply, "waveaudio");
  EXPECT_EQ(Send("set QuorvinMedia time format frames").rc, MCIERR_BAD_TIME_FORMAT);
  EXPECT_EQ(Send("set QuorvinMedia time format milliseconds").rc, 0u);
  EXPECT_EQ(Send("status QuorvinMedia time format").reply, "milliseconds");
  EXPECT_EQ(Send("status QuorvinMedia length").reply, "1500");
  EXPECT_EQ(Send("status QuorvinMedia speed").reply, "1000");
  EXPECT_EQ(Send("status QuorvinMedia mode").reply, "stopped");
  EXPECT_EQ(Send("status QuorvinMedia window handle").rc, MCIERR_NO_WINDOW);
  EXPECT_EQ(Send("status QuorvinMedia frame rate").rc, MCIERR_UNSUPPORTED_FUNCTION);

  EXPECT_EQ(Send("seek QuorvinMedia to 700").rc, 0u);
  EXPECT_EQ(Send("status QuorvinMedia position").reply, "700");
  EXPECT_EQ(Send("seek QuorvinMedia to 99999").rc, MCIERR_OUTOFRANGE);

  EXPECT_EQ(Send("set QuorvinMedia speed 2000").rc, 0u);
  EXPECT_EQ(Send("status QuorvinMedia speed").reply, "2000");
  EXPECT_EQ(Send("set QuorvinMedia speed 1000").rc, 0u);
  EXPECT_EQ(Send("setaudio QuorvinMedia volume to 300").rc, 0u);
  EXPECT_EQ(Send("status QuorvinMedia volume").reply, "300");
  EXPECT_EQ(Send("set QuorvinMedia audio all off").rc, 0u);
  EXPECT_EQ(Send("set QuorvinMedia audio all on").rc, 0u);

  EXPECT_EQ(Send("play QuorvinMedia from 0").rc, 0u);
  EXPECT_EQ(Send("status QuorvinMedia mode").reply, "playing");
  test::ProcessEvents(300);
  EXPECT_GT(std::stoi(Send("status QuorvinMedia position").reply), 0);
  EXPECT_EQ(Send("pause QuorvinMedia").rc, 0u);
  EXPECT_EQ(Send("status QuorvinMedia mode").reply, "paused");
  EXPECT_EQ(Send("resume QuorvinMedia").rc, 0u);
  EXPECT_EQ(Send("status QuorvinMedia mode").reply, "playing");
  // Played to its end, the device reports the full length.
  for (int i = 0; i < 200 && Send("status QuorvinMedia position").reply != "1500"; ++i) test::ProcessEvents(50);
  EXPECT_EQ(Send("status QuorvinMedia position").reply, "1500");
  EXPECT_EQ(Send("status QuorvinMedia mode").reply, "stopped");

  EXPECT_EQ(Send("stop QuorvinMedia").rc, 0u);
  EXPECT_EQ(Send("seek QuorvinMedia to start").rc, 0u);
  EXPECT_EQ(Send("status QuorvinMedia position").reply, "0");
  EXPECT_EQ(Send("close QuorvinMedia").rc, 0u);
  EXPECT_EQ(Send("status QuorvinMedia length").rc, MCIERR_INVALID_DEVICE_NAME);
}

TEST_F(MciTest, OpensAPlaylistAtItsFirstEntry) {
  test::WriteWav(m_dir.File("first one.wav"), 700);
  test::WriteWav(m_dir.File("second.wav"), 900);
  const std::string list = m_dir.Write("list.m3u", "#EXTM3U\nfirst one.wav\nsecond.wav\n");
  ASSERT_EQ(Send("open " + MciQuote(list) + " type mpegvideo alias p").rc, 0u);
  EXPECT_EQ(Send("status p length").reply, "700");
  const std::string empty = m_dir.Write("empty.m3u", "#EXTM3U\n");
  EXPECT_EQ(Send("open " + MciQuote(empty) + " type mpegvideo alias e").rc, MCIERR_INVALID_FILE);
}

TEST_F(MciTest, PlaysBackwards) {
  const std::string wav = test::WriteWav(m_dir.File("tone.wav"), 2000);
  ASSERT_EQ(Send("open " + MciQuote(wav) + " type waveaudio alias r").rc, 0u);
  ASSERT_EQ(Send("seek r to 1500").rc, 0u);
  EXPECT_EQ(Send("play r reverse").rc, 0u);
  int position = 1500;
  for (int i = 0; i < 40 && position >= 1400; ++i) {
    test::ProcessEvents(50);
    position = std::stoi(Send("status r position").reply);
  }
  EXPECT_LT(position, 1400);
  EXPECT_GT(position, 0);
  // Forward again from where it stands.
  EXPECT_EQ(Send("play r").rc, 0u);
  test::ProcessEvents(300);
  EXPECT_GT(std::stoi(Send("status r position").reply), position);
}

TEST_F(MciTest, OpensOddFileNamesAndSurvivesDeletion) {
  const std::string odd = m_dir.File("a \"quoted\" name\nwith \\ and \xe9.wav");
  test::WriteWav(odd, 800);
  ASSERT_EQ(Send("open " + MciQuote(odd) + " type waveaudio alias odd").rc, 0u);
  EXPECT_EQ(Send("status odd length").reply, "800");
  EXPECT_EQ(Send("play odd").rc, 0u);
  ASSERT_EQ(::unlink(odd.c_str()), 0);
  test::ProcessEvents(200);
  EXPECT_EQ(Send("status odd mode").rc, 0u);
  EXPECT_EQ(Send("seek odd to 100").rc, 0u);
  EXPECT_EQ(Send("close odd").rc, 0u);
}

TEST_F(MciTest, PlaysVideoInAChildWindow) {
  const std::string clip = test::MakeClip(m_dir.File("clip.avi"));
  ASSERT_FALSE(clip.empty()) << "ffmpeg is needed to make the clip";
  QWidget parent;
  parent.resize(500, 440);
  parent.show();
  const unsigned handle = MciWindowHandle(&parent);
  EXPECT_EQ(MciWindowHandle(&parent), handle);
  ASSERT_EQ(Send("open " + MciQuote(clip) + " type mpegvideo alias v shareable parent " + std::to_string(handle) +
                 " Style 1073741824")
                .rc,
            0u);
  EXPECT_EQ(Send("capability v device type").reply, "digitalvideo");
  EXPECT_EQ(Send("status v frame rate").reply, "25000");
  ASSERT_EQ(Send("set v time format frames").rc, 0u);
  EXPECT_EQ(Send("status v time format").reply, "frames");
  EXPECT_EQ(Send("status v length").reply, "50");
  const Sent window = Send("status v window handle");
  ASSERT_EQ(window.rc, 0u);
  QWidget* display = MciWindowFromHandle(std::stoul(window.reply));
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->parentWidget(), &parent);
  EXPECT_EQ(display->size(), QSize(320, 240));

  EXPECT_EQ(Send("put v window at -70 -40 640 480").rc, 0u);
  EXPECT_EQ(display->geometry(), QRect(-70, -40, 640, 480));
  EXPECT_EQ(Send("where v destination").reply, "-70 -40 640 480");

  EXPECT_EQ(Send("seek v to 25").rc, 0u);
  EXPECT_EQ(Send("status v position").reply, "25");
  QApplication::clipboard()->clear();
  for (int i = 0; i < 40 && Send("copy v").rc != 0; ++i) test::ProcessEvents(50);
  const QImage frame = QApplication::clipboard()->image();
  ASSERT_EQ(frame.size(), QSize(320, 240));
  // The test pattern is colourful, not a black frame.
  int coloured = 0;
  for (int x = 0; x < 320; x += 8) coloured += qGray(frame.pixel(x, 60)) > 40;
  EXPECT_GT(coloured, 10);

  const std::string wav = test::WriteWav(m_dir.File("t.wav"), 500);
  EXPECT_EQ(Send("copy missing").rc, MCIERR_INVALID_DEVICE_NAME);
  ASSERT_EQ(Send("open " + MciQuote(wav) + " type waveaudio alias w").rc, 0u);
  EXPECT_EQ(Send("copy w").rc, MCIERR_UNSUPPORTED_FUNCTION);
  // Sound only but given a parent: an empty, hidden window.
  ASSERT_EQ(Send("open " + MciQuote(wav) + " type mpegvideo alias s parent " + std::to_string(handle)).rc, 0u);
  QWidget* none = MciWindowFromHandle(std::stoul(Send("status s window handle").reply));
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->size().isEmpty());
  EXPECT_TRUE(none->isHidden());
  EXPECT_EQ(Send("capability s has video").reply, "false");
  EXPECT_EQ(Send("put w window at 0 0 1 1").rc, MCIERR_NO_WINDOW);
  EXPECT_EQ(Send("close v").rc, 0u);
  EXPECT_EQ(MciWindowFromHandle(std::stoul(window.reply)), nullptr);

  // MPEG-1 program streams open the same way (their seeks land on key frames).
  const std::string mpg = test::MakeClip(m_dir.File("clip.mpg"));
  ASSERT_EQ(Send("open " + MciQuote(mpg) + " type mpegvideo alias m parent " + std::to_string(handle)).rc, 0u);
  ASSERT_EQ(Send("set m time format frames").rc, 0u);
  EXPECT_EQ(Send("status m length").reply, "50");
}

// Counts the keys a widget is given.
struct KeyCounter : QObject {
  int keys = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    keys += e->type() == QEvent::KeyPress;
    return false;
  }
};

TEST_F(MciTest, AnOpenThatWaitsKeepsTheWindowAliveAndAKeyCancelsIt) {
  // A web server that takes the connection and never answers.
  const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(silent, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(silent, 4), 0);
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const std::string list =
      m_dir.Write("slow.m3u", "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/never.mp3\n");
  QWidget window;
  window.show();
  KeyCounter counter;
  window.installEventFilter(&counter);
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(20);
  QTimer::singleShot(400, &window, [&] { QTest::keyClick(&window, Qt::Key_Down); });
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(Send("open " + MciQuote(list) + " type mpegvideo alias slow").rc, MCIERR_OPEN_CANCELLED);
  EXPECT_LT(t.elapsed(), 2000);
  EXPECT_GT(ticks, 8) << "timers ran while the file opened";
  EXPECT_EQ(counter.keys, 0) << "the key waits until the open is over";
  test::ProcessEvents(20);
  EXPECT_EQ(counter.keys, 1) << "and then arrives";
  EXPECT_EQ(Send("status slow mode").rc, MCIERR_INVALID_DEVICE_NAME);

  // The window's close button cancels too; the window closes once the open is over.
  QTimer::singleShot(300, &window, [&] {
    QCloseEvent close;
    QCoreApplication::sendEvent(window.windowHandle(), &close);
  });
  t.restart();
  EXPECT_EQ(Send("open " + MciQuote(list) + " type mpegvideo alias slow").rc, MCIERR_OPEN_CANCELLED);
  EXPECT_LT(t.elapsed(), 2000);
  EXPECT_TRUE(window.isVisible());
  test::ProcessEvents(20);
  EXPECT_FALSE(window.isVisible());

  // Nobody cancels: the open gives up after its time.
  MciSetOpenTimeout(1.0);
  t.restart();
  EXPECT_EQ(Send("open " + MciQuote(list) + " type mpegvideo alias slow").rc, MCIERR_DEVICE_NOT_READY);
  EXPECT_GE(t.elapsed(), 900);
  EXPECT_LT(t.elapsed(), 3000);
  MciSetOpenTimeout(0);
  ::close(silent);
}

TEST_F(MciTest, APlaylistEntryThatIsNoRegularFileFailsAtOnce) {
  const std::string fifo = m_dir.File("pipe.wav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  m_dir.MakeDir("folder.wav");
  for (const char* entry : {"pipe.wav", "folder.wav", "/dev/zero", "fd://0", "av://lavfi:sine"}) {
    const std::string list = m_dir.Write("list.m3u", std::string(entry) + "\n");
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(Send("open " + MciQuote(list) + " type mpegvideo alias p").rc, MCIERR_INVALID_FILE) << entry;
    EXPECT_LT(t.elapsed(), 3000) << entry;
  }
}

}  // namespace
