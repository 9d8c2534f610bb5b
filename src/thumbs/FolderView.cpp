#include "thumbs/FolderView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTreeWidgetItem>
#include <QWheelEvent>

#include "app/FileTypes.h"
#include "app/FolderItems.h"
#include "app/PathServices.h"
#include "app/QuorvinApp.h"
#include "frame/FrameServices.h"
#include "frame/ProgressBar.h"
#include "platform/codepage/CodePage.h"
#include "resources/CommandIds.h"
#include "text/QuorvinDoc.h"
#include "thumbs/ThumbnailGrid.h"

namespace {

const QColor BACKGROUND(168, 168, 168);
constexpr int WHEEL_STEP = 59;
constexpr int CAPTION_LINE_HEIGHT = 13;

}  // namespace

CFolderView::CFolderView(CQuorvinDoc* pDoc, QWidget* parent)
    : QAbstractScrollArea(parent), CQuorvinViewBase(pDoc), m_pColours(std::make_unique<CellColours>(CellColours::FromSystem())) {
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setFrameShape(QFrame::NoFrame);
}

CFolderView::~CFolderView() = default;

void CFolderView::OnInitialUpdate() {
  SetScrollSizes(QSize(100, 100), QSize(), QSize());
  CFrameServices* frame = AfxGetFrameServices();
  if (!frame) return;
  if (!g_strCmdLineFile.empty()) {
    const std::string file = g_strCmdLineFile;
    g_strCmdLineFile.clear();
    frame->ShowPathInTree(file);
  } else if (CQuorvinApp* app = AfxGetQuorvinApp(); app && !app->m_strLastPath.empty()) {
    frame->ShowPathInTree(app->m_strLastPath);
  }
}

void CFolderView::ContributeState(QJsonObject& state) const {
  QJsonObject folder;
  folder["path"] = CodePage::ToQString(m_strFolder);
  folder["cells"] = static_cast<int>(m_items.size());
  folder["columns"] = m_nColumns;
  folder["hot"] = m_nHot;
  folder["made"] = MadeCount();
  state["folder"] = folder;
}

int CFolderView::MadeCount() const {
  int made = 0;
  for (const auto& item : m_items) made += item->HasThumbnail() ? 1 : 0;
  return made;
}

// ---------------------------------------------------------------- building

void CFolderView::ShowFolder(const std::string& path) {
  m_strFolder = path;
  if (m_pDocument) m_pDocument->SetShownPath(path);

  if (CFrameServices* frame = AfxGetFrameServices()) frame->EnableFrame(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);

  const int build = ++m_nBuild;
  m_nColumns = 0;
  m_nHot = -1;
  m_items.clear();
  m_pColours = std::make_unique<CellColours>(CellColours::FromSystem());
  UpdateCursor();
  PaintGrid();

  QPointer<CFolderView> self(this);
  {
    const int n = g_folderItems ? static_cast<int>(g_folderItems->size()) : 0;
    CProgressBar progress("Progress", 40, n, false, 0);
    const int e = FirstScreenCount(viewport()->size());
    m_items.reserve(static_cast<size_t>(n));
    bool bPump = true;
    std::string shownText;
    for (int i = 0; i < n; ++i) {
      // The list may only change under a build that has been replaced by a newer one.
      if (!g_folderItems || static_cast<int>(g_folderItems->size()) != n) break;
      auto item = std::make_unique<CThumbnailItem>(this, (*g_folderItems)[static_cast<size_t>(i)].get(), m_pColours.get());
      if (i < e) item->MakeThumbnail();
      m_items.push_back(std::move(item));
      // The text changes a hundred times at most; redrawing the pane for an equal text is waste.
      std::string text = ProgressText(i, n);
      if (text != shownText) {
        shownText = std::move(text);
        progress.SetText(shownText);
      }
      progress.SetPos(i + 1);  // repaints only when the filled part moves by a pixel
      if (bPump) {
        bPump = PumpPendingMessages();
        if (!self) break;
        if (m_nBuild != build) break;
      }
    }
  }
  // The view went away, or a newer build took over, while events were handled.
  // (The window may have gone too: ask for it afresh.)
  CFrameServices* frame = AfxGetFrameServices();
  if (!self || m_nBuild != build) {
    QApplication::restoreOverrideCursor();
    if (frame) frame->EnableFrame(true);
    return;
  }

  viewport()->update();
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);

  if (frame) {
    frame->EnableFrame(true);
    frame->SetFolderCaption(m_strFolder);
  }
  PaintGrid();
  QApplication::restoreOverrideCursor();
  if (CQuorvinApp* app = AfxGetQuorvinApp()) app->DestroySplash();
}

// ---------------------------------------------------------------- painting

const QFont& CFolderView::CaptionFont() {
  if (!m_bCaptionFontMade) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(CAPTION_LINE_HEIGHT);
    const int h = QFontMetrics(font).height();
    if (h > 0 && h != CAPTION_LINE_HEIGHT) font.setPointSizeF(13.0 * CAPTION_LINE_HEIGHT / h);
    m_fontCaption = font;
    m_bCaptionFontMade = true;
  }
  return m_fontCaption;
}

QPoint CFolderView::ScrollPosition() const { return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()); }

void CFolderView::SetScrollSizes(QSize total, QSize page, QSize line) {
  const QSize client = viewport()->size();
  m_sizeTotal = total;
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  h->setRange(0, std::max(0, total.width() - client.width()));
  v->setRange(0, std::max(0, total.height() - client.height()));
  // Without a page or line size the defaults are a tenth and a hundredth of the total.
  h->setPageStep(page.width() > 0 ? page.width() : std::max(1, total.width() / 10));
  v->setPageStep(page.height() > 0 ? page.height() : std::max(1, total.height() / 10));
  h->setSingleStep(line.width() > 0 ? line.width() : std::max(1, total.width() / 100));
  v->setSingleStep(line.height() > 0 ? line.height() : std::max(1, total.height() / 100));
}

void CFolderView::PaintGrid() {
  if (!isVisible()) return;
  viewport()->repaint();
}

void CFolderView::paintEvent(QPaintEvent* e) {
  QPainter painter(viewport());
  painter.fillRect(e->rect(), BACKGROUND);
  LayOutAndDraw(painter);
}

void CFolderView::LayOutAndDraw(QPainter& painter) {
  const QSize client = viewport()->size();
  const int c = GridColumns(client.width());
  if (c == 0) return;
  const int n = static_cast<int>(m_items.size());
  SetScrollSizes(GridTotalSize(n, c), QSize(CELL_WIDTH, client.height()), QSize(1, 10));
  const QPoint scroll = ScrollPosition();

  // Only the rows in sight can be drawn; the hot cell's rectangle is kept up to date too,
  // since the mouse handling compares against it.
  const int firstRow = std::max(0, scroll.y() / CELL_HEIGHT);
  const int lastRow = std::max(0, (scroll.y() + client.height() - 1) / CELL_HEIGHT);
  const long long first = static_cast<long long>(firstRow) * c;
  const long long end = std::min<long long>(n, (static_cast<long long>(lastRow) + 1) * c);
  if (m_nHot >= 0 && m_nHot < n) m_items[static_cast<size_t>(m_nHot)]->m_rcCell = GridCellRect(m_nHot, c, scroll);

  const QFont& font = CaptionFont();
  for (long long i = first; i < end; ++i) {
    CThumbnailItem& item = *m_items[static_cast<size_t>(i)];
    item.m_rcCell = GridCellRect(static_cast<int>(i), c, scroll);
    if (IsCellCurrent(static_cast<int>(i))) item.DrawCell(painter, font);
  }
  m_nColumns = c;
}

bool CFolderView::IsCellCurrent(int index) const {
  if (index < 0 || index >= static_cast<int>(m_items.size()) || !g_folderItems) return false;
  if (index >= static_cast<int>(g_folderItems->size())) return false;
  return (*g_folderItems)[static_cast<size_t>(index)].get() == m_items[static_cast<size_t>(index)]->m_pItem;
}

// ---------------------------------------------------------------- mouse

void CFolderView::mouseMoveEvent(QMouseEvent* e) {
  OnMouseMove(e->position().toPoint());
  QAbstractScrollArea::mouseMoveEvent(e);
}

void CFolderView::OnMouseMove(QPoint p) {
  const int n = static_cast<int>(m_items.size());
  if (n == 0 || m_nColumns == 0) return;
  if (m_nHot >= 0 && m_nHot < n && m_items[static_cast<size_t>(m_nHot)]->m_rcCell.contains(p)) return;
  if (m_nHot >= 0 && m_nHot < n) {
    CThumbnailItem& old = *m_items[static_cast<size_t>(m_nHot)];
    old.m_nState = CThumbnailItem::STATE_NO_LONGER_HOT;
    old.RedrawCell();
  }
  m_nHot = GridHitTest(p, ScrollPosition(), m_nColumns, n);
  if (m_nHot >= 0 && !IsCellCurrent(m_nHot)) m_nHot = -1;
  UpdateCursor();
  if (m_nHot < 0) return;

  CThumbnailItem& hot = *m_items[static_cast<size_t>(m_nHot)];
  hot.m_nState = CThumbnailItem::STATE_HOT;
  hot.RedrawCell();
  if (CFrameServices* frame = AfxGetFrameServices()) {
    const FileInfoText info = BuildFileInfoText(hot.m_pItem->szPath);
    const bool folder = info.attributes >= 0 && (info.attributes & FILE_ATTRIBUTE_DIRECTORY);
    frame->SetStatusText(0, info.text);
    frame->SetInfoPanes(hot.m_strInfo, folder ? std::string() : GetFileExtension(GetFileNameOfPath(hot.m_pItem->szPath)));
  }
}

void CFolderView::UpdateCursor() {
  viewport()->setCursor(m_nHot >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

const FolderItem* CFolderView::HotItem() const {
  return m_nHot >= 0 && IsCellCurrent(m_nHot) ? m_items[static_cast<size_t>(m_nHot)]->m_pItem : nullptr;
}

void CFolderView::mouseReleaseEvent(QMouseEvent* e) {
  // Opening an entry or a command of its menu may replace this view.
  QPointer<CFolderView> self(this);
  if (e->button() == Qt::LeftButton) OnOpen();
  else if (e->button() == Qt::RightButton) ShowHotContextMenu(e->globalPosition().toPoint());
  if (self) QAbstractScrollArea::mouseReleaseEvent(e);
}

void CFolderView::contextMenuEvent(QContextMenuEvent* e) {
  // The entry's menu opens when the right button comes up; keyboard requests use the cursor.
  if (e->reason() != QContextMenuEvent::Mouse) ShowHotContextMenu(QCursor::pos());
  e->accept();
}

void CFolderView::OnOpen() {
  const FolderItem* item = HotItem();
  CFrameServices* frame = AfxGetFrameServices();
  if (item && item->hItem && frame) frame->SelectTreeItem(item->hItem);
}

void CFolderView::OnShellOpen() {
  if (const FolderItem* item = HotItem()) OpenWithShell(item->szPath);
}

void CFolderView::ShowHotContextMenu(QPoint globalPos) {
  const FolderItem* item = HotItem();
  CFrameServices* frame = AfxGetFrameServices();
  if (item && item->hItem && frame) frame->ShowTreeContextMenu(item->hItem, globalPos);
}

void CFolderView::wheelEvent(QWheelEvent* e) {
  const int delta = e->angleDelta().y();
  QScrollBar* v = verticalScrollBar();
  if (delta > 0) v->setValue(v->value() - WHEEL_STEP);
  else if (delta < 0 && viewport()->height() < m_sizeTotal.height()) v->setValue(v->value() + WHEEL_STEP);
  QAbstractScrollArea::wheelEvent(e);
}

// ---------------------------------------------------------------- commands

bool CFolderView::HandlesCommand(int nID) const { return nID == ID_TREE_OPEN || nID == ID_TREE_SHELL_OPEN; }

void CFolderView::OnCommand(int nID) {
  if (nID == ID_TREE_OPEN) OnOpen();
  else if (nID == ID_TREE_SHELL_OPEN) OnShellOpen();
}

bool CFolderView::OnUpdateCommand(CCmdUI& ui) {
  if (ui.nID != ID_TREE_OPEN) return false;
  const FolderItem* item = HotItem();
  ui.Enable(item && IsViewableFile(item->szPath));
  return true;
}
