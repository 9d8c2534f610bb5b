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
#include <vector>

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

namespace test {
namespace {

// Big-endian fields and the boxes of an ISO base media file.
uint32_t Be(const std::string& d, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | uint8_t(d.at(at + size_t(i)));
  return v;
}

void PutBe(std::string& d, size_t at, int bytes, uint32_t v) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) d.at(at + size_t(i)) = char(v & 0xFF);
}

std::string BeBytes(int bytes, uint32_t v) {
  std::string d(size_t(bytes), '\0');
  PutBe(d, 0, bytes, v);
  return d;
}

struct Box {
  std::string type, bytes;  // bytes: the whole box, header included
};

// The boxes between from and to; false when a size runs outside.
bool SplitBoxes(const std::string& d, size_t from, size_t to, std::vector<Box>& out) {
  while (from + 8 <= to) {
    const uint32_t size = Be(d, from, 4);
    if (size < 8 || from + size > to) return false;
    out.push_back({d.substr(from + 4, 4), d.substr(from, size)});
    from += size;
  }
  return from == to;
}

std::string Joined(const std::string& head, const std::vector<Box>& boxes) {
  std::string out = head;
  for (const Box& b : boxes) out += b.bytes;
  PutBe(out, 0, 4, uint32_t(out.size()));
  return out;
}

Box* Find(std::vector<Box>& boxes, const char* type) {
  for (Box& b : boxes)
    if (b.type == type) return &b;
  return nullptr;
}

// Moves every file offset the iloc box holds (construction method 0) by delta.
bool ShiftItemLocations(std::string& iloc, int delta) {
  const int version = uint8_t(iloc.at(8));
  size_t at = 12;
  const int offsetSize = uint8_t(iloc.at(at)) >> 4, lengthSize = uint8_t(iloc.at(at)) & 15;
  const int baseSize = uint8_t(iloc.at(at + 1)) >> 4;
  const int indexSize = version >= 1 ? uint8_t(iloc.at(at + 1)) & 15 : 0;
  at += 2;
  const int idSize = version < 2 ? 2 : 4;
  const uint32_t items = Be(iloc, at, idSize);
  at += size_t(idSize);
  for (uint32_t i = 0; i < items; ++i) {
    at += size_t(idSize);
    int method = 0;
    if (version >= 1) {
      method = int(Be(iloc, at, 2) & 15);
      at += 2;
    }
    at += 2;  // data reference index
    const bool inFile = method == 0;
    if (inFile && baseSize > 0) PutBe(iloc, at, baseSize, uint32_t(int64_t(Be(iloc, at, baseSize)) + delta));
    at += size_t(baseSize);
    const uint32_t extents = Be(iloc, at, 2);
    at += 2;
    for (uint32_t e = 0; e < extents; ++e) {
      at += size_t(indexSize);
      if (inFile && baseSize == 0 && offsetSize > 0)
        PutBe(iloc, at, offsetSize, uint32_t(int64_t(Be(iloc, at, offsetSize)) + delta));
      at += size_t(offsetSize + lengthSize);
    }
  }
  return at <= iloc.size();
}

}  // namespace

std::string WithHeifProperties(const std::string& heif, std::initializer_list<HeifProperty> properties) {
  std::vector<Box> top, meta, iprp;
  Box *metaBox = nullptr, *ipco = nullptr, *ipma = nullptr, *pitm = nullptr, *iloc = nullptr;
  if (!SplitBoxes(heif, 0, heif.size(), top) || !(metaBox = Find(top, "meta")) ||
      !SplitBoxes(metaBox->bytes, 12, metaBox->bytes.size(), meta) || !(pitm = Find(meta, "pitm")) ||
      !(iloc = Find(meta, "iloc")) || !Find(meta, "iprp") ||
      !SplitBoxes(Find(meta, "iprp")->bytes, 8, Find(meta, "iprp")->bytes.size(), iprp) ||
      !(ipco = Find(iprp, "ipco")) || !(ipma = Find(iprp, "ipma")) || top.front().type != "ftyp" ||
      &top[1] != metaBox) {
    ADD_FAILURE() << "not a HEIF file laid out as heif-enc writes it";
    return {};
  }
  const uint32_t primary = Be(pitm->bytes, 12, uint8_t(pitm->bytes.at(8)) == 0 ? 2 : 4);
  // The new properties go at the end of the container; their numbers follow the ones there.
  std::vector<Box> held;
  SplitBoxes(ipco->bytes, 8, ipco->bytes.size(), held);
  const uint32_t first = uint32_t(held.size()) + 1;
  for (const HeifProperty& p : properties)
    held.push_back({p.type, BeBytes(4, 9) + p.type + char(p.value)});
  ipco->bytes = Joined(ipco->bytes.substr(0, 8), held);
  // The primary item's associations gain them, in order.
  const std::string& old = ipma->bytes;
  const int idSize = uint8_t(old.at(8)) < 1 ? 2 : 4, indexSize = (Be(old, 9, 3) & 1) ? 2 : 1;
  std::string table = old.substr(0, 16);
  size_t at = 16;
  for (uint32_t entry = 0, entries = Be(old, 12, 4); entry < entries; ++entry) {
    const uint32_t item = Be(old, at, idSize);
    uint32_t count = uint8_t(old.at(at + size_t(idSize)));
    const size_t from = at + size_t(idSize) + 1, to = from + count * size_t(indexSize);
    std::string links = old.substr(from, to - from);
    if (item == primary) {
      for (uint32_t i = 0; i < properties.size(); ++i) links += BeBytes(indexSize, first + i);
      count += uint32_t(properties.size());
    }
    table += BeBytes(idSize, item) + char(count) + links;
    at = to;
  }
  PutBe(table, 0, 4, uint32_t(table.size()));
  ipma->bytes = table;
  Box* iprpBox = Find(meta, "iprp");
  const std::string grown = Joined(iprpBox->bytes.substr(0, 8), iprp);
  // The data behind the meta box moves by as much as it grew.
  if (!ShiftItemLocations(iloc->bytes, int(grown.size()) - int(iprpBox->bytes.size()))) {
    ADD_FAILURE() << "an item location table that does not add up";
    return {};
  }
  iprpBox->bytes = grown;
  metaBox->bytes = Joined(metaBox->bytes.substr(0, 12), meta);
  std::string out;
  for (const Box& b : top) out += b.bytes;
  return out;
}

}  // namespace test
