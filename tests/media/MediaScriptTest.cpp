// The media fields of the scripted binary's state, as a script that picks a clip sees them.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "MediaTestSupport.h"
#include "TestSupport.h"

namespace {

// Runs quorvin with a home of its own and answers the media part of its state.
QJsonObject MediaState(const test::TempDir& home, const QStringList& actions) {
  const QJsonObject all = test::ScriptedState(QUORVIN_BINARY, home, actions);
  EXPECT_TRUE(all["messages"].toArray().isEmpty()) << all["messages"].toArray().at(0).toString().toStdString();
  return all["media"].toObject();
}

TEST(MediaScript, StateTellsThePlayTheBarAndTheEnd) {
  test::TempDir dir;
  // Long enough to be still playing when the state is taken, however slow the run.
  const std::string large = test::MakeMedia(dir.File("large clip.mp4"), 8, 1920, 1080, true);
  const std::string shortClip = test::MakeMedia(dir.File("short clip.avi"), 1, 320, 240, true);
  ASSERT_FALSE(large.empty());
  ASSERT_FALSE(shortClip.empty());

  // At 100 % the picture is far larger than the pane; the bar still lies on top of it.
  QJsonObject media = MediaState(dir, {"--geometry", "1000x700", "--select", QString::fromStdString(large),
                                       "--command", "32799", "--wait-ms", "2200"});
  EXPECT_EQ(media["state"].toString(), "playing");
  EXPECT_FALSE(media["ended"].toBool());
  EXPECT_TRUE(media["barVisible"].toBool());
  const QJsonArray bar = media["barRect"].toArray();
  const QJsonArray video = media["videoRect"].toArray();
  ASSERT_EQ(bar.size(), 4);
  EXPECT_EQ(bar[3].toInt(), 40);
  EXPECT_GT(video[2].toInt(), bar[2].toInt()) << "the picture is wider than the pane";
  EXPECT_GT(media["position"].toInt(), 12) << "well on its way at 25 frames a second";

  // Played out: stopped, and ended says why. The wait is a bound: once ended it stays so.
  media = MediaState(dir, {"--select", QString::fromStdString(shortClip), "--wait-ms", "6000"});
  EXPECT_EQ(media["state"].toString(), "stopped");
  EXPECT_TRUE(media["ended"].toBool());
}

}  // namespace
