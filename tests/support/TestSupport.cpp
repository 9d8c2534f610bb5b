#include "TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <fstream>
#include <unistd.h>
#include <sstream>

#include "app/FolderItems.h"
#include "app/QuorvinApp.h"
#include "frame/MainFrame.h"
#include "text/QuorvinDoc.h"

namespace test {

TempDir::TempDir() {
  QTemporaryDir dir(QDir::tempPath() + "/quorvin-test-XXXXXX");
  dir.setAutoRemove(false);
  m_path = QFile::encodeName(dir.path()).toStdString();
}

TempDir::~TempDir() {
  // Restore rights a test may have taken away, then remove everything.
  std::string cmd = "chmod -R u+rwx '" + m_path + "' 2>/dev/null; rm -rf '" + m_path + "'";
  if (std::system(cmd.c_str()) != 0) {
  }
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = File(name);
  const size_t slash = path.rfind('/');
  QDir().mkpath(QFile::decodeName(path.substr(0, slash).c_str()));
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string TempDir::MakeDir(const std::string& name) const {
  const std::string path = File(name);
  QDir().mkpath(QFile::decodeName(path.c_str()));
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

FrameFixture::FrameFixture() {
  if (!g_folderItems) g_folderItems = std::make_unique<FolderItemList>();
  g_strCmdLineFile.clear();
  m_pDoc = std::make_unique<CQuorvinDoc>();
  m_pFrame = new CMainFrame(m_pDoc.get());
  AfxGetQuorvinApp()->m_pMainWnd = m_pFrame;
  m_pFrame->Create();
  m_pFrame->show();
  ProcessEvents();
}

FrameFixture::~FrameFixture() {
  if (AfxGetQuorvinApp()->m_pMainWnd == m_pFrame) AfxGetQuorvinApp()->m_pMainWnd = nullptr;
  delete m_pFrame;
  ProcessEvents();
}

AsOrdinaryUser::AsOrdinaryUser() {
  if (::geteuid() != 0) {
    m_bActive = true;
    return;
  }
  // Only the effective ids change, so the destructor can switch back.
  if (::setegid(65534) == 0 && ::seteuid(65534) == 0) m_bSwitched = m_bActive = true;
}

AsOrdinaryUser::~AsOrdinaryUser() {
  if (m_bSwitched) {
    if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
  }
}

QImage Quarters(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(qRgb(0, 160, 0));
  QPainter p(&img);
  p.fillRect(0, 0, w / 2, h / 2, qRgb(220, 0, 0));
  p.fillRect(w / 2, 0, w - w / 2, h / 2, qRgb(0, 0, 220));
  return img;
}

std::string EncodedPicture(int w, int h, QColor colour, const char* format) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, format, 90);
  return bytes.toStdString();
}

QJsonObject ScriptedState(const char* binary, const TempDir& home, const QStringList& actions) {
  const std::string state = home.File("state.json");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", QString::fromStdString(home.Path()));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.Path() + "/.config"));
  env.insert("XDG_DATA_HOME", QString::fromStdString(home.Path() + "/.local/share"));
  env.insert("XDG_CACHE_HOME", QString::fromStdString(home.Path() + "/.cache"));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.start(binary, QStringList(actions) << "--state" << QString::fromStdString(state));
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(state))).object();
}

void ProcessEvents(int ms) {
  QElapsedTimer t;
  t.start();
  do {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (t.elapsed() < ms);
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) ProcessEvents(10);
  return done();
}

}  // namespace test
