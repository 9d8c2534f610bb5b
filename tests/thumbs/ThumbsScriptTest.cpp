// The folder grid as a script sees it: a generated photo folder picked with --select, its
// cells and thumbnails in the state, the desktop's thumbnail cache filled and used on the
// next run, a clip's frame, and the thumbnail size kept in the settings.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>

#include "TestSupport.h"

namespace {

QJsonObject ScriptState(const test::TempDir& home, const QStringList& actions) {
  return test::ScriptedState(QUORVIN_BINARY, home, actions);
}

}  // namespace

TEST(ThumbsScript, APhotoFolderIsThumbnailedCachedAndShownAgainFromTheCache) {
  test::TempDir home;
  const std::string photos = home.MakeDir("photos");
  for (int i = 0; i < 12; ++i)
    home.Write("photos/p" + std::to_string(10 + i) + ".jpg", test::EncodedPicture(800, 600, QColor(20 * i, 90, 160), "JPEG"));
  const bool clip = std::system(("ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=s=320x240:d=2 -f lavfi -i sine=d=2 "
                                 "-c:v mpeg4 -c:a libmp3lame -y '" + photos + "/clip.avi' >/dev/null 2>&1").c_str()) == 0;
  const int files = 12 + (clip ? 1 : 0);

  const QStringList show = {"--geometry", "1280x900", "--select", QString::fromStdString(photos)};
  QJsonObject folder = ScriptState(home, show)["folder"].toObject();
  ASSERT_EQ(folder["cells"].toInt(), files);
  EXPECT_EQ(folder["made"].toInt(), files);
  QJsonArray items = folder["items"].toArray();
  ASSERT_EQ(items.size(), files);
  for (const QJsonValue& v : items) {
    const QJsonObject cell = v.toObject();
    EXPECT_EQ(cell["thumb"].toArray(), (QJsonArray{100, 75})) << cell["name"].toString().toStdString();
    EXPECT_FALSE(cell["cached"].toBool());
  }
  // The cache holds one PNG per file, named and keyed as the desktop expects.
  const QDir normal(QString::fromStdString(home.Path() + "/.cache/thumbnails/normal"));
  const QStringList pngs = normal.entryList({"*.png"}, QDir::Files);
  EXPECT_EQ(pngs.size(), files);
  for (const QString& name : pngs) {
    const QImage png(normal.filePath(name));
    EXPECT_TRUE(png.text("Thumb::URI").startsWith("file://" + QString::fromStdString(photos) + "/"));
    EXPECT_FALSE(png.text("Thumb::MTime").isEmpty());
  }

  // The next run reads them back; the thumbnail size chosen then is kept for the run after.
  folder = ScriptState(home, QStringList(show) << "--state" << QString::fromStdString(home.File("before.json"))
                                               << "--command" << "32873")["folder"].toObject();
  const QJsonObject before = QJsonDocument::fromJson(QByteArray::fromStdString(test::ReadFile(home.File("before.json"))))
                                 .object()["folder"].toObject();
  for (const QJsonValue& v : before["items"].toArray()) EXPECT_TRUE(v.toObject()["cached"].toBool());
  EXPECT_EQ(folder["thumbnailSize"].toInt(), 256);
  EXPECT_EQ(folder["items"].toArray()[0].toObject()["thumb"].toArray(), (QJsonArray{256, 192}));
  folder = ScriptState(home, show)["folder"].toObject();
  EXPECT_EQ(folder["thumbnailSize"].toInt(), 256);
  const QJsonObject large = folder["items"].toArray()[0].toObject();
  EXPECT_EQ(large["thumb"].toArray(), (QJsonArray{256, 192}));
  EXPECT_TRUE(large["cached"].toBool());  // from the large folder of the cache this time
}
