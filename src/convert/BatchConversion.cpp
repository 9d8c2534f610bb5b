#include "convert/BatchConversion.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <set>
#include <thread>
#include <utility>

#include <sys/stat.h>

#include "app/MessageBox.h"
#include "app/QuorvinApp.h"
#include "app/Settings.h"
#include "convert/ConvertFiles.h"
#include "convert/ConvertPages.h"
#include "frame/MainFrame.h"
#include "platform/codepage/CodePage.h"

std::atomic<int> g_bConvertCancel{0};

namespace {

using FileId = std::pair<dev_t, ino_t>;

bool IdOf(const std::string& path, FileId& id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

}  // namespace

BatchResult RunBatchConversion(const ConvertOptions& options, int nQuality, const ConvertSender& send) {
  BatchResult result;
  const bool bKeepFormat = options.strTargetExt.empty();
  std::vector<std::string> files;
  CollectImageFiles(options.strSourceFolder, files, options.bSubfolders, bKeepFormat);
  // No output may replace one of the files being converted.
  std::set<FileId> sources;
  for (const std::string& f : files)
    if (FileId id; IdOf(f, id)) sources.insert(id);

  const bool bJapanese = AfxGetQuorvinApp() && AfxGetQuorvinApp()->m_bJapanese;
  result.nListed = int(files.size());
  g_bConvertCancel = 0;
  send(WM_CONVERT_START, result.nListed, {});
  for (size_t i = 0; i < files.size() && g_bConvertCancel == 0; ++i) {
    const std::string rel = RelativePath(options.strSourceFolder, files[i]);
    send(WM_CONVERT_POS, static_cast<long long>(i + 1), {});
    send(WM_CONVERT_FROM, 0, rel);
    send(WM_CONVERT_TO, 0, rel);
    send(WM_CONVERT_REDRAW, 0, {});
    Imaging::CImage image = LoadConvertSource(files[i]);
    std::string output, reason;
    if (!MakeOutputPath(options.strSourceFolder, options.strDestFolder, files[i], options.strTargetExt, output,
                        &reason)) {
      result.problems.push_back(rel + ": " + (bJapanese ? "フォルダを作成できません" : "cannot create the folder") +
                                " (" + reason + ")");
      break;
    }
    if (FileId id; IdOf(output, id) && sources.count(id)) {
      result.problems.push_back(rel + ": " +
                                (bJapanese ? "変換元のファイルを上書きしません" : "not written over a file being converted"));
      continue;
    }
    const ConvertStatus status =
        ConvertImage(output, options.bBySize, options.fScale, options.nWidth, options.nHeight, options.bMirrorH,
                     options.bMirrorV, options.nTurns, image, nQuality);
    if (status == ConvertStatus::Ok) ++result.nWritten;
    else result.problems.push_back(rel + ": " + DescribeConvertStatus(status, bJapanese));
  }
  send(WM_CONVERT_END, 0, options.strDestFolder);
  return result;
}

std::string BuildProblemSummary(const BatchResult& result, bool bJapanese) {
  if (result.problems.empty()) return {};
  constexpr size_t SHOWN = 10;
  std::string text = bJapanese ? std::to_string(result.problems.size()) + " 個のファイルを変換できませんでした:"
                               : std::to_string(result.problems.size()) + " file(s) could not be converted:";
  for (size_t i = 0; i < result.problems.size() && i < SHOWN; ++i) text += "\n" + result.problems[i];
  if (result.problems.size() > SHOWN) text += "\n...";
  return text;
}

// ---------------------------------------------------------------- the running conversion

namespace {

// Lives on the user-interface thread, a child of the frame, from the start of a run to its
// end; the worker's messages are delivered through it.
class CConversionRun : public QObject {
public:
  CConversionRun(CMainFrame* frame, ConvertOptions options, int nQuality) : QObject(frame), m_pFrame(frame) {
    s_pActive = this;
    m_thread = std::thread([this, options = std::move(options), nQuality] {
      BatchResult result = RunBatchConversion(options, nQuality, [this](int m, long long p, const std::string& t) {
        Send(m, p, t);
      });
      m_bDone = true;
      QMetaObject::invokeMethod(this, [this, result = std::move(result)] { Finish(result); }, Qt::QueuedConnection);
    });
  }

  ~CConversionRun() override {
    if (s_pActive == this) s_pActive = nullptr;
    if (!m_thread.joinable()) return;
    // Going away mid-run (the window closes): stop after the current file, and answer the
    // worker's remaining messages without a frame.
    m_bAbandoned = true;
    g_bConvertCancel = 1;
    while (!m_bDone) {
      QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
      QThread::msleep(1);
    }
    m_thread.join();
  }

  static CConversionRun* s_pActive;

private:
  void Send(int message, long long param, const std::string& text) {
    QMetaObject::invokeMethod(
        this,
        [this, message, param, &text] {
          if (!m_bAbandoned && m_pFrame) m_pFrame->OnConvertMessage(message, param, text);
        },
        Qt::BlockingQueuedConnection);
  }

  void Finish(const BatchResult& result) {
    m_thread.join();
    if (s_pActive == this) s_pActive = nullptr;
    const bool bJapanese = AfxGetQuorvinApp() && AfxGetQuorvinApp()->m_bJapanese;
    const std::string summary = BuildProblemSummary(result, bJapanese);
    deleteLater();
    if (!summary.empty()) AfxMessageBox(CodePage::ToQString(summary), QMessageBox::Warning);
  }

  QPointer<CMainFrame> m_pFrame;
  std::thread m_thread;
  std::atomic<bool> m_bDone{false};
  std::atomic<bool> m_bAbandoned{false};
};

CConversionRun* CConversionRun::s_pActive = nullptr;

}  // namespace

bool IsConversionRunning() { return CConversionRun::s_pActive != nullptr; }

void WaitForConversion() {
  while (IsConversionRunning()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void StartFormatConvert(CMainFrame* frame) {
  if (!frame || IsConversionRunning()) return;
  CQuorvinApp* app = AfxGetQuorvinApp();
  ConvertOptions options;
  options.strSourceFolder = options.strDestFolder = app ? app->m_strLastPath : std::string();
  if (!ShowConvertSheet(frame, options)) return;
  // The quality as the sheet left it; later changes do not reach a running conversion.
  new CConversionRun(frame, std::move(options), g_nJpegQuality);
}
