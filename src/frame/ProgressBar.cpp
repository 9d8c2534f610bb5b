#include "frame/ProgressBar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStatusBar>

#include "frame/FrameServices.h"
#include "frame/BarImages.h"
#include "resources/CommandIds.h"
#include "resources/Strings.h"

QRect ProgressBarRect(const QRect& pane, int captionCx, int blankCx, bool bCaption, int nSize) {
  int left = pane.left();
  const int right0 = pane.left() + pane.width();
  if (bCaption) left += captionCx + 4 * blankCx;
  int right = right0 - (100 - nSize) * (right0 - left) / 100;
  if (right < left) right = left;
  const int top0 = pane.top();
  const int bottom0 = pane.top() + pane.height();
  const int h = bottom0 - top0;
  return QRect(QPoint(left, top0 + h / 10), QPoint(right - 1, bottom0 - h / 10 - 1));
}

CProgressBar::CProgressBar() { hide(); }

CProgressBar::CProgressBar(const std::string& caption, int nSize, int nMaxValue, bool bSmooth, int nPane) {
  hide();
  Create(caption, nSize, nMaxValue, bSmooth, nPane);
}

CProgressBar::~CProgressBar() { Clear(); }

QStatusBar* CProgressBar::FindStatusBar() {
  CFrameServices* frame = AfxGetFrameServices();
  return frame ? frame->MessageBar() : nullptr;
}

QWidget* CProgressBar::Pane() const {
  CFrameServices* frame = AfxGetFrameServices();
  if (!frame || !m_pStatusBar || frame->MessageBar() != m_pStatusBar) return nullptr;
  return frame->StatusPane(m_nPane);
}

bool CProgressBar::Create(const std::string& caption, int nSize, int nMaxValue, bool bSmooth, int nPane) {
  QStatusBar* bar = FindStatusBar();
  CFrameServices* frame = AfxGetFrameServices();
  if (!bar || !frame || !frame->StatusPane(nPane)) return false;
  if (m_pStatusBar && m_pStatusBar != bar) return false;
  m_pStatusBar = bar;
  setParent(bar);
  setTextVisible(false);
  m_bSmooth = bSmooth;
  // A bar with nothing to count shows empty rather than busy.
  setRange(0, std::max(nMaxValue, 1));
  setValue(0);
  m_nPos = 0;
  m_nStep = 1;
  m_strMessage = caption;
  m_nSize = nSize;
  m_nPane = nPane;
  m_strPrevText = frame->GetStatusText(nPane);
  m_rcLast = QRect();
  frame->StatusPane(nPane)->installEventFilter(this);
  bar->installEventFilter(this);
  show();
  raise();
  Resize();
  return true;
}

void CProgressBar::Resize() {
  QWidget* pane = Pane();
  if (!pane || !m_pStatusBar) return;
  if (isVisible()) {
    CFrameServices* frame = AfxGetFrameServices();
    if (frame->GetStatusText(m_nPane) != m_strMessage) frame->SetStatusText(m_nPane, m_strMessage);
  }
  const QFontMetrics fm(m_pStatusBar->font());
  const QString caption = QString::fromStdString(m_strMessage);
  const QRect r = ProgressBarRect(pane->geometry(), fm.horizontalAdvance(caption), fm.horizontalAdvance(QLatin1Char(' ')),
                                  !m_strMessage.empty(), m_nSize);
  if (r != m_rcLast) {
    setGeometry(r);
    m_rcLast = r;
    update();
  }
}

void CProgressBar::Clear() {
  if (!m_pStatusBar) return;
  QWidget* pane = Pane();
  if (pane) pane->removeEventFilter(this);
  m_pStatusBar->removeEventFilter(this);
  hide();
  if (CFrameServices* frame = AfxGetFrameServices(); frame && pane)
    frame->SetStatusText(m_nPane, m_nPane == 0 ? LoadResString(ID_IDLE_MESSAGE) : m_strPrevText);
  m_pStatusBar->update();
}

int CProgressBar::FilledWidth(int nPos) const {
  const int span = maximum() - minimum();
  const int inner = width() - 4;
  if (span <= 0 || inner <= 0) return 0;
  return static_cast<int>(static_cast<long long>(nPos - minimum()) * inner / span);
}

void CProgressBar::MoveTo(int nPos) {
  // Redrawn at once, as the status-bar control is, but only when the filled part moves by a
  // pixel: a long loop may step it a hundred thousand times.
  const int before = FilledWidth(m_nPos);
  m_nPos = nPos;
  if (FilledWidth(m_nPos) != before || m_nPos == minimum() || m_nPos == maximum()) {
    setValue(m_nPos);
    if (isVisible()) repaint();
  }
}

void CProgressBar::SetPos(int nPos) { MoveTo(std::clamp(nPos, minimum(), maximum())); }

void CProgressBar::SetText(const std::string& caption) {
  m_strMessage = caption;
  Resize();
}

void CProgressBar::StepIt() {
  int pos = m_nPos + m_nStep;
  if (pos > maximum()) pos = minimum() + (pos - maximum());
  if (pos > maximum() || pos < minimum()) pos = minimum();
  MoveTo(pos);
}

bool CProgressBar::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutRequest:
      // The bar follows its pane.
      if (isVisible()) Resize();
      break;
    default: break;
  }
  return QProgressBar::eventFilter(watched, e);
}

void CProgressBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const QRect r = rect();
  p.fillRect(r, pal.color(QPalette::Button));
  Draw3dRect(p, r, pal.color(QPalette::Dark), pal.color(QPalette::Light));
  const QRect inner = r.adjusted(2, 2, -2, -2);
  const int span = maximum() - minimum();
  if (span <= 0 || inner.width() <= 0) return;
  const int filled = static_cast<int>(static_cast<long long>(m_nPos - minimum()) * inner.width() / span);
  const QColor fill = pal.color(QPalette::Highlight);
  if (m_bSmooth) {
    p.fillRect(QRect(inner.left(), inner.top(), filled, inner.height()), fill);
    return;
  }
  // Blocks, two thirds of the height wide, with a gap of two pixels.
  const int block = std::max(2, inner.height() * 2 / 3);
  for (int x = 0; x < filled; x += block + 2)
    p.fillRect(QRect(inner.left() + x, inner.top(), std::min(block, inner.width() - x), inner.height()), fill);
}
