// The batch conversion started from the window: the sheet, the run on its own thread, the
// worker's messages delivered to the frame, and the summary at the end.

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <thread>
#include <utility>

#include "app/MessageBox.h"
#include "app/QuorvinApp.h"
#include "app/Settings.h"
#include "convert/BatchConversion.h"
#include "convert/ConvertPages.h"
#include "frame/FrameServices.h"
#include "platform/codepage/CodePage.h"

namespace {

// Lives on the user-interface thread, a child of the frame, from the start of a run to its
// end; the worker's messages are delivered through it.
class CConversionRun : public QObject {
public:
  CConversionRun(CFrameServices* frame, ConvertOptions options, int nQuality)
      : QObject(frame->FrameWidget()), m_pWindow(frame->FrameWidget()), m_pFrame(frame) {
    s_pActive = this;
    m_thread = std::thread([this, options = std::move(options), nQuality] {
      BatchResult result = RunBatchConversion(options, nQuality, [this](int m, long long p, const std::string& t) {
        Send(m, p, t);
      });
      m_bDone = true;
      QMetaObject::invokeMethod(
          this, [this, result = std::move(result), source = options.strSourceFolder] { Finish(result, source); },
          Qt::QueuedConnection);
    });
  }

  ~CConversionRun() override {
    if (s_pActive == this) s_pActive = nullptr;
    if (!m_thread.joinable()) return;
    // Going away mid-run (the window closes): stop after the files in hand, and answer the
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
          if (!m_bAbandoned && m_pWindow) m_pFrame->OnConvertMessage(message, param, text);
        },
        Qt::BlockingQueuedConnection);
  }

  void Finish(const BatchResult& result, const std::string& source) {
    m_thread.join();
    if (s_pActive == this) s_pActive = nullptr;
    const std::string summary = BuildRunSummary(result, source, ConvertTextsJapanese());
    const bool clean = result.nListed > 0 && result.nConverted == result.nListed;
    deleteLater();
    AfxMessageBox(CodePage::ToQString(summary), clean ? QMessageBox::Information : QMessageBox::Warning);
  }

  QPointer<QWidget> m_pWindow;  // the frame's window, to know it is still there
  CFrameServices* m_pFrame;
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

void StartFormatConvert(CFrameServices* frame) {
  if (!frame || IsConversionRunning()) return;
  CQuorvinApp* app = AfxGetQuorvinApp();
  ConvertOptions options;
  options.strSourceFolder = options.strDestFolder = app ? app->m_strLastPath : std::string();
  options.bOverwrite = app && app->m_bConvertReplace;
  options.nJobs = app ? app->m_nConvertJobs : 0;
  if (!ShowConvertSheet(frame->FrameWidget(), options)) return;
  // The box is remembered for the next run.
  if (app) app->m_bConvertReplace = options.bOverwrite;
  // The quality as the sheet left it; later changes do not reach a running conversion.
  new CConversionRun(frame, std::move(options), g_nJpegQuality);
}
