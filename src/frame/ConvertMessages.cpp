#include "frame/MainFrame.h"

#include <QApplication>
#include <algorithm>
#include <climits>
#include <QProgressBar>

#include "convert/BatchConversion.h"
#include "dialogs/FileProgress.h"

// The conversion worker's messages; handled on the user-interface thread.
void CMainFrame::OnConvertMessage(int message, long long param, const std::string& text) {
  switch (message) {
    case WM_CONVERT_CANCEL: g_bConvertCancel = 1; break;
    case WM_CONVERT_START: {
      repaint();
      setCursor(Qt::WaitCursor);
      delete m_pProgressDlg;
      m_pProgressDlg = new CFileProgress(this);
      // The cancel request arrives as a posted message would: after the current one.
      connect(m_pProgressDlg, &CFileProgress::cancelRequested, this,
              [this] { OnConvertMessage(WM_CONVERT_CANCEL, 0, {}); }, Qt::QueuedConnection);
      m_pProgressDlg->SetFrom({});
      m_pProgressDlg->SetTo({});
      // The whole count: the bar is not limited to 16 bits.
      m_pProgressDlg->Progress()->setRange(1, int(std::clamp<long long>(param, 1, INT_MAX)));
      m_pProgressDlg->Progress()->setValue(1);
      m_pProgressDlg->adjustSize();
      m_pProgressDlg->move(geometry().center() - m_pProgressDlg->rect().center());
      m_pProgressDlg->show();
      break;
    }
    case WM_CONVERT_POS:
      if (m_pProgressDlg) {
        m_pProgressDlg->Progress()->setValue(int(param));
        m_pProgressDlg->Progress()->repaint();
      }
      break;
    case WM_CONVERT_FROM:
      if (m_pProgressDlg) m_pProgressDlg->SetFrom(text);
      break;
    case WM_CONVERT_TO:
      if (m_pProgressDlg) m_pProgressDlg->SetTo(text);
      break;
    case WM_CONVERT_REDRAW:
      if (m_pProgressDlg) m_pProgressDlg->repaint();
      break;
    case WM_CONVERT_END:
      delete m_pProgressDlg;
      m_pProgressDlg = nullptr;
      RefreshTree();
      if (!text.empty()) ShowPathInTree(text);
      unsetCursor();
      break;
    default: break;
  }
}
