#pragma once
// Helpers shared by the tests: temporary folders, files made on the spot, and a fresh
// main frame for widget tests.

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <functional>
#include <QStringList>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

class CMainFrame;
class CQuorvinDoc;

namespace test {

// A temporary folder removed when the object goes away.
class TempDir {
public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }
  // Writes bytes to a file inside the folder (creating sub-folders) and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string MakeDir(const std::string& name) const;

private:
  std::string m_path;
};

std::string ReadFile(const std::string& path);

// A main frame with its document, as start-up makes them, shown offscreen.
class FrameFixture {
public:
  FrameFixture();
  ~FrameFixture();
  CMainFrame* Frame() const { return m_pFrame; }
  CQuorvinDoc* Doc() const { return m_pDoc.get(); }

private:
  std::unique_ptr<CQuorvinDoc> m_pDoc;
  CMainFrame* m_pFrame = nullptr;
};

// While it lives, file-system rights are checked as for an ordinary user, also when the
// tests run as root (who reads and writes everything). Active() tells whether rights apply.
class AsOrdinaryUser {
public:
  AsOrdinaryUser();
  ~AsOrdinaryUser();
  bool Active() const { return m_bActive; }

private:
  bool m_bSwitched = false;
  bool m_bActive = false;
};

// A picture with a red top-left quarter, a blue top-right quarter and a green lower half:
// every turn and mirror moves the colours to other corners.
QImage Quarters(int w, int h);

// A picture of one colour encoded in the format ("JPEG", "PNG", ...) at quality 90.
std::string EncodedPicture(int w, int h, QColor colour, const char* format);

// A HEIF file (as heif-enc writes it: one meta box ahead of the data) with transforming
// properties added to its primary item, applied in the order given: "irot" (value: quarter
// turns counter-clockwise) or "imir" (value: the mirror axis). Empty, and a test failure, when
// the file's boxes are not laid out as expected.
struct HeifProperty {
  const char* type;
  uint8_t value;
};
std::string WithHeifProperties(const std::string& heif, std::initializer_list<HeifProperty> properties);

// Runs the scripted program (binary) with the actions and "--state FILE" in a home of its own
// (HOME and the XDG folders inside home), offscreen, and answers the state it wrote. The run's
// exit code and error output go to the test's failures.
QJsonObject ScriptedState(const char* binary, const TempDir& home, const QStringList& actions);

// Runs pending events for a moment.
void ProcessEvents(int ms = 0);

// Runs events until done() holds or ms milliseconds have passed; answers done(). The bound is
// generous: an instrumented (sanitized) build runs many times slower than a plain one.
bool WaitUntil(const std::function<bool()>& done, int ms = 10000);

}  // namespace test
