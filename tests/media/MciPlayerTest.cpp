#include <gtest/gtest.h>

#include <QWidget>
#include <map>

#include "MediaTestSupport.h"
#include "TestSupport.h"
#include "media/MciPlayer.h"
#include "platform/mci/Mci.h"

namespace {

using test::Recorder;

TEST(MciPlayerText, DeviceTypeByExtension) {
  struct Case {
    const char* path;
    const char* ext;
    const char* type;
  } cases[] = {
      {"/m/clip.WAV", "wav", "waveaudio"}, {"/m/clip.wave", "wav", "waveaudio"}, {"/m/a.midi", "mid", "sequencer"},
      {"/m/movie.mpeg", "mpe", "video"},   {"/m/x.mp2v", "mp2", "video"},       {"/m/x.mpv2", "mpv", "video"},
      {"/m/song.mp3", "mp3", "mpegvideo"}, {"/m/f.asx", "asx", "mpegvideo"},    {"/m/f.mpg", "mpg", "mpegvideo"},
      {"/m/t.cda", "cda", "cdaaudio"},     {"/m/p.wmx", "wmx", "mpegvideo2"},   {"noext", "noe", "video"},
      {"/m/f.webm", "web", "mpegvideo"},   {"/m/f.MKV", "mkv", "mpegvideo"},    {"/m/f.mov", "mov", "mpegvideo"},
      {"/m/s.flac", "fla", "waveaudio"},   {"/m/s.opus", "opu", "waveaudio"},   {"/m/s.m4a", "m4a", "waveaudio"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MciExtensionOfPath(c.path), c.ext) << c.path;
    EXPECT_EQ(MciDeviceTypeForExtension(c.ext), c.type) << c.path;
  }
  EXPECT_TRUE(ExtensionInList("asx", "avi, dat, asf,asx, ivf"));
  EXPECT_FALSE(ExtensionInList("av", "avi, dat"));
  EXPECT_FALSE(ExtensionInList("", ",,"));
}

TEST(MciPlayerText, PlayTimeAndNumbers) {
  EXPECT_EQ(FormatPlayTime(3725), "1:2:5");
  EXPECT_EQ(FormatPlayTime(61), "1:1");
  EXPECT_EQ(FormatPlayTime(0), "0:0");
  EXPECT_EQ(StrToInt("1500"), 1500);
  EXPECT_EQ(StrToInt("-30x"), -30);
  EXPECT_EQ(StrToInt("frames"), 0);
  EXPECT_EQ(StrToInt(""), 0);
}

TEST(MciPlayer, OpensAudioWithoutAParentAndLearnsItsLength) {
  Recorder r;
  r.answers["status QuorvinMedia speed"] = {0, "1000"};
  r.answers["capability QuorvinMedia device type"] = {0, "digitalvideo"};
  r.answers["status QuorvinMedia time format"] = {0, "milliseconds"};
  r.answers["status QuorvinMedia length"] = {0, "3725000"};
  CMciPlayer player(r.Backend());
  std::string result;
  player.Open(nullptr, "/m/my \"song\".mp3", result);
  EXPECT_EQ(result, "OK");
  EXPECT_EQ(r.sent, (std::vector<std::string>{
                        "open \"/m/my \\\"song\\\".mp3\" type mpegvideo alias QuorvinMedia",
                        "status QuorvinMedia speed", "capability QuorvinMedia device type",
                        "set QuorvinMedia time format milliseconds", "status QuorvinMedia time format",
                        "status QuorvinMedia length"}));
  EXPECT_FALSE(player.m_bVideo);
  EXPECT_EQ(player.m_nSpeed, 1000);
  EXPECT_EQ(player.m_strDeviceType, "digitalvideo");
  EXPECT_EQ(player.m_nLength, 3725000);
  EXPECT_EQ(player.GetLengthSeconds(), 3725);
  EXPECT_EQ(player.GetWindowHandle(), nullptr);
  EXPECT_EQ(r.sent.size(), 6u) << "audio has no window to ask for";
}

TEST(MciPlayer, OpensVideoAsAChildInFrames) {
  Recorder r;
  r.answers["status QuorvinMedia frame rate"] = {0, "0"};
  r.answers["status QuorvinMedia time format"] = {0, "frames"};
  r.answers["status QuorvinMedia length"] = {0, "500"};
  r.answers["status QuorvinMedia position"] = {0, "250"};
  CMciPlayer player(r.Backend());
  QWidget parent;
  std::string result;
  player.Open(&parent, "/m/film.avi", result);
  EXPECT_EQ(r.sent[0], "open \"/m/film.avi\" type mpegvideo alias QuorvinMedia shareable parent " +
                           std::to_string(MciWindowHandle(&parent)) + " Style 1073741824");
  EXPECT_EQ(r.sent[3], "status QuorvinMedia frame rate");
  EXPECT_EQ(r.sent[4], "set QuorvinMedia time format frames");
  EXPECT_TRUE(player.m_bVideo);
  // A frame rate of 0: an hour long, always at its start.
  EXPECT_EQ(player.GetLengthSeconds(), 3600);
  EXPECT_EQ(player.GetPositionSeconds(), 0);
  player.m_nFrameRate = 25;
  EXPECT_EQ(player.GetLengthSeconds(), 20);
  EXPECT_EQ(player.GetPositionSeconds(), 10);
}

TEST(MciPlayer, FailedOpenGivesTheErrorAndTheCommand) {
  Recorder r;
  r.answers["open \"/m/bad.wav\" type waveaudio alias QuorvinMedia"] = {MCIERR_INVALID_FILE, ""};
  CMciPlayer player(r.Backend());
  std::string result;
  player.Open(nullptr, "/m/bad.wav", result);
  EXPECT_EQ(result, "error " + std::to_string(MCIERR_INVALID_FILE) +
                        "\nopen \"/m/bad.wav\" type waveaudio alias QuorvinMedia");
  EXPECT_EQ(r.sent.size(), 1u);
  EXPECT_EQ(player.m_nLength, 0);
  EXPECT_EQ(player.m_nError, MCIERR_INVALID_FILE);
}

TEST(MciPlayer, CommandTexts) {
  Recorder r;
  CMciPlayer player(r.Backend());
  player.PlayFromStart();
  player.PlayOn();
  player.PlayReverse();
  player.SetSpeed(4000);
  player.Seek(77);
  player.Stop();
  player.TogglePause();
  EXPECT_TRUE(player.m_bPaused);
  player.TogglePause();
  EXPECT_FALSE(player.m_bPaused);
  player.PutWindow(-70, -40, 640, 480);
  player.CopyFrame();
  player.SetAudio(false);
  player.SetVolume(-30);
  player.Close();
  EXPECT_EQ(r.sent, (std::vector<std::string>{
                        "play QuorvinMedia from 0", "play QuorvinMedia ", "play QuorvinMedia reverse",
                        "set QuorvinMedia speed 4000", "seek QuorvinMedia to 77", "stop QuorvinMedia ",
                        "seek QuorvinMedia to start", "pause QuorvinMedia ", "resume QuorvinMedia ",
                        "put QuorvinMedia window at -70 -40 640 480", "copy QuorvinMedia ",
                        "set QuorvinMedia audio all off", "setaudio QuorvinMedia volume to 300",
                        "close QuorvinMedia "}));
  player.TogglePause();
  player.PlayOn();
  EXPECT_FALSE(player.m_bPaused) << "every play clears the pause";
}

TEST(MciPlayer, AudioFallsBackToTheMasterLineUntilTheNextOpen) {
  Recorder r;
  r.answers["status QuorvinMedia volume"] = {MCIERR_UNSUPPORTED_FUNCTION, ""};
  CMciPlayer player(r.Backend());
  std::string result;
  player.Open(nullptr, "/m/a.wav", result);
  EXPECT_EQ(player.GetVolume(), 42);
  EXPECT_FALSE(player.m_bMciAudio);
  r.sent.clear();
  player.SetVolume(-60);
  player.SetAudio(true);
  EXPECT_TRUE(r.sent.empty()) << "after one failure the device is not asked again";
  EXPECT_EQ(r.master, (std::vector<std::string>{"get", "set -60", "on"}));
  player.Open(nullptr, "/m/a.wav", result);
  EXPECT_TRUE(player.m_bMciAudio);
  r.answers["status QuorvinMedia volume"] = {0, "730"};
  EXPECT_EQ(player.GetVolume(), 73);
}

TEST(MciPlayer, PlaysARealFile) {
  MciSetAudioOutput("null");
  test::TempDir dir;
  const std::string wav = test::WriteWav(dir.File("tone one.wav"), 1500);
  CMciPlayer player;
  std::string result;
  player.Open(nullptr, wav, result);
  ASSERT_EQ(result, "OK");
  EXPECT_EQ(player.m_strDeviceType, "waveaudio");
  EXPECT_EQ(player.m_strTimeFormat, "milliseconds");
  EXPECT_EQ(player.m_nLength, 1500);
  EXPECT_EQ(player.m_nSpeed, 1000);
  EXPECT_EQ(FormatPlayTime(player.GetLengthSeconds()), "0:1");
  player.SetVolume(40);
  EXPECT_EQ(player.GetVolume(), 40);
  EXPECT_TRUE(player.m_bMciAudio);
  player.Seek(900);
  EXPECT_EQ(player.GetPosition(), 900);
  player.Close();
  player.Open(nullptr, dir.File("gone.wav"), result);
  EXPECT_EQ(result, "The file was not found.\nopen \"" + dir.File("gone.wav") + "\" type waveaudio alias QuorvinMedia");
}

}  // namespace
