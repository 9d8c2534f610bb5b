#include "thumbs/FolderView.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QKeyEvent>
#include <QTimer>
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
#include "thumbs/FolderAccessible.h"
#include "thumbs/ThumbnailGrid.h"
#include "thumbs/ThumbnailPool.h"

namespace {

const QColor BACKGROUND(168, 168, 168);
constexpr int WHEEL_STEP = 59;
constexpr int CAPTION_LINE_HEIGHT = 13;
// Cells queued ahead of the view, in screens below and above it.
constexpr int SCREENS_BELOW = 2;
constexpr int SCREENS_ABOVE = 1;

struct ThumbnailSizeCommand {
  int id;
  int size;
};
constexpr ThumbnailSizeCommand THUMBNAIL_SIZE_COMMANDS[] = {
    {ID_VIEW_THUMB_SIZE_STANDARD, THUMB_MAX_WIDTH},
    {ID_VIEW_THUMB_SIZE_128, 128},
    {ID_VIEW_THUMB_SIZE_192, 192},
    {ID_VIEW_THUMB_SIZE_256, 256},
};

// The keys that move the hot cell.
bool IsMoveKey(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    default: return false;
  }
}

const ThumbnailSizeCommand* FindSizeCommand(int nID) {
  for (const ThumbnailSizeCommand& c : THUMBNAIL_SIZE_COMMANDS)
    if (c.id == nID) return &c;
  return nullptr;
}

int StoredThumbnailSize() {
  CQuorvinApp* app = AfxGetQuorvinApp();
  return GridMetrics::ForSize(app ? app->m_nThumbnailSize : THUMB_MAX_WIDTH).thumbWidth;
}

}  // namespace

CFolderView::CFolderView(CQuorvinDoc* pDoc, QWidget* parent)
    : QAbstractScrollArea(parent), CQuorvinViewBase(pDoc), m_pColours(std::make_unique<CellColours>(CellColours::FromSystem())) {
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setFrameShape(QFrame::NoFrame);
  // Tab and clicks reach the grid, whose keys move the hot cell.
  setFocusPolicy(Qt::StrongFocus);
  InstallFolderAccessibility();
  m_metrics = GridMetrics::ForSize(StoredThumbnailSize());
  // A size the settings file should not hold is stored back as the one in force.
  if (CQuorvinApp* app = AfxGetQuorvinApp()) app->m_nThumbnailSize = m_metrics.thumbWidth;
  m_pSink = std::make_shared<CThumbnailSink>(this, [this] { TakeThumbnails(); });
}

CFolderView::~CFolderView() {
  EndProgress();
  m_pSink->Detach();
  CThumbnailPool::Instance().Cancel(m_pSink);
}

void CFolderView::OnInitialUpdate() {
  SetScrollSizes(QSize(100, 100), QSize(), QSize());
  CFrameServices* frame = AfxGetFrameServices();
  if (!frame) return;
  if (!g_strCmdLineFile.empty()) {
    const std::string file = g_strCmdLineFile;
    g_strCmdLineFile.clear();
    frame->ShowPathOrNearestInTree(file);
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
  QJsonArray items;
  for (const auto& item : m_items) {
    QJsonObject cell;
    cell["name"] = CodePage::ToQString(item->m_pItem ? item->m_pItem->szName : std::string());
    if (item->m_pThumb) cell["thumb"] = QJsonArray{item->m_pThumb->Width(), item->m_pThumb->Height()};
    else cell["thumb"] = QJsonValue::Null;
    cell["cached"] = item->IsCached();
    items.append(cell);
  }
  folder["items"] = items;
  folder["thumbnailSize"] = m_metrics.thumbWidth;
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

  // Whatever the previous folder still had queued is of no use now.
  ++m_nBuild;
  CThumbnailPool::Instance().Cancel(m_pSink);
  m_pSink->Take();
  EndProgress();
  NotifyFolderAccessibilityReset(this);

  m_nColumns = 0;
  m_nHot = -1;
  m_items.clear();
  m_pColours = std::make_unique<CellColours>(CellColours::FromSystem());
  m_metrics = GridMetrics::ForSize(StoredThumbnailSize());
  UpdateCursor();

  const int n = g_folderItems ? static_cast<int>(g_folderItems->size()) : 0;
  m_items.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    m_items.push_back(std::make_unique<CThumbnailItem>(this, (*g_folderItems)[static_cast<size_t>(i)].get(),
                                                       m_pColours.get(), m_metrics));
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);

  // The first screen: shell icons are drawn at once, pictures are queued first of all.
  const int e = std::min(n, FirstScreenCount(viewport()->size(), m_metrics));
  m_nFirstScreen = 0;
  m_nFirstScreenArrived = 0;
  for (int i = 0; i < e; ++i) {
    CThumbnailItem& item = *m_items[static_cast<size_t>(i)];
    if (item.NeedsWorker()) ++m_nFirstScreen;
    else item.MakeThumbnail();
  }
  if (m_nFirstScreen > 0) {
    m_pProgress = new CProgressBar("Progress", 40, m_nFirstScreen, false, 0);
    m_pProgress->SetText(ProgressText(0, m_nFirstScreen));
  }
  ScheduleThumbnails();

  if (CFrameServices* frame = AfxGetFrameServices()) frame->SetFolderCaption(m_strFolder);
  viewport()->update();
  PaintGrid();
  if (CQuorvinApp* app = AfxGetQuorvinApp()) app->DestroySplash();
}

// ---------------------------------------------------------------- thumbnails

void CFolderView::RequestSchedule() {
  if (m_bScheduleRequested) return;
  m_bScheduleRequested = true;
  QTimer::singleShot(0, this, [this] {
    m_bScheduleRequested = false;
    ScheduleThumbnails();
  });
}

void CFolderView::ScheduleThumbnails() {
  // Results already delivered are taken first, so their cells are not asked for again.
  TakeThumbnails();
  const QSize client = viewport()->size();
  const int n = static_cast<int>(m_items.size());
  const int c = GridColumns(client.width(), m_metrics);
  std::vector<CThumbnailPool::Want> wants;
  if (c > 0 && n > 0) {
    const int sy = ScrollPosition().y();
    const int screenRows = client.height() / m_metrics.cellHeight + 1;
    const int firstRow = std::max(0, sy / m_metrics.cellHeight);
    const int lastRow = std::max(firstRow, (sy + std::max(1, client.height()) - 1) / m_metrics.cellHeight);
    const int rows = GridRows(n, c);
    const int visible = (lastRow - firstRow + 1) * c;
    auto want = [&](int row, int priority) {
      for (int col = 0; col < c; ++col) {
        const long long i = static_cast<long long>(row) * c + col;
        if (i >= n) return;
        CThumbnailItem& item = *m_items[static_cast<size_t>(i)];
        if (item.HasThumbnail() || !IsCellCurrent(static_cast<int>(i)) || !item.NeedsWorker()) continue;
        wants.push_back({static_cast<int>(i), priority + col, item.Request()});
      }
    };
    // In sight first, top to bottom; then the rows nearest the view, below before above.
    for (int row = firstRow; row <= lastRow && row < rows; ++row) want(row, (row - firstRow) * c);
    for (int d = 1; d <= SCREENS_BELOW * screenRows; ++d) {
      if (lastRow + d < rows) want(lastRow + d, visible + (2 * d) * c);
      if (d <= SCREENS_ABOVE * screenRows && firstRow - d >= 0) want(firstRow - d, visible + (2 * d + 1) * c);
    }
  }
  CThumbnailPool::Instance().Schedule(m_pSink, m_nBuild, std::move(wants));
}

void CFolderView::TakeThumbnails() {
  const int n = static_cast<int>(m_items.size());
  const QPoint scroll = ScrollPosition();
  for (ThumbnailDelivery& d : m_pSink->Take()) {
    if (d.generation != m_nBuild || d.index < 0 || d.index >= n || !IsCellCurrent(d.index)) continue;
    CThumbnailItem& item = *m_items[static_cast<size_t>(d.index)];
    if (item.HasThumbnail()) continue;
    item.ApplyResult(d.result);
    // The pointer may already rest on the cell: its description arrives with the picture.
    if (d.index == m_nHot) ShowHotDetails();
    if (m_nColumns > 0) viewport()->update(GridCellRect(d.index, m_nColumns, scroll, m_metrics));
    if (m_pProgress && d.index < FirstScreenCount(viewport()->size(), m_metrics)) {
      ++m_nFirstScreenArrived;
      m_pProgress->SetText(ProgressText(m_nFirstScreenArrived, m_nFirstScreen));
      m_pProgress->SetPos(m_nFirstScreenArrived);
    }
  }
  if (m_pProgress && m_nFirstScreenArrived >= m_nFirstScreen) EndProgress();
}

void CFolderView::EndProgress() {
  delete m_pProgress.data();
}

void CFolderView::scrollContentsBy(int dx, int dy) {
  // The first screen is no longer what the user looks at.
  EndProgress();
  viewport()->update();
  RequestSchedule();
}

void CFolderView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  RequestSchedule();
}

void CFolderView::SetThumbnailSize(int size) {
  const int normalised = GridMetrics::ForSize(size).thumbWidth;
  if (CQuorvinApp* app = AfxGetQuorvinApp()) app->m_nThumbnailSize = normalised;
  if (normalised == m_metrics.thumbWidth) return;
  // Every cell needs a picture of the new size: the folder is built again.
  if (g_folderItems && static_cast<int>(g_folderItems->size()) == static_cast<int>(m_items.size()) && !m_strFolder.empty())
    ShowFolder(m_strFolder);
  else
    m_metrics = GridMetrics::ForSize(normalised);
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
  const int c = GridColumns(client.width(), m_metrics);
  if (c == 0) return;
  const int n = static_cast<int>(m_items.size());
  const bool columnsChanged = c != m_nColumns;
  SetScrollSizes(GridTotalSize(n, c, m_metrics), QSize(m_metrics.cellWidth, client.height()), QSize(1, 10));
  const QPoint scroll = ScrollPosition();

  // Only the rows in sight can be drawn; the hot cell's rectangle is kept up to date too,
  // since the mouse handling compares against it.
  const int firstRow = std::max(0, scroll.y() / m_metrics.cellHeight);
  const int lastRow = std::max(0, (scroll.y() + client.height() - 1) / m_metrics.cellHeight);
  const long long first = static_cast<long long>(firstRow) * c;
  const long long end = std::min<long long>(n, (static_cast<long long>(lastRow) + 1) * c);
  if (m_nHot >= 0 && m_nHot < n)
    m_items[static_cast<size_t>(m_nHot)]->m_rcCell = GridCellRect(m_nHot, c, scroll, m_metrics);

  const QFont& font = CaptionFont();
  for (long long i = first; i < end; ++i) {
    CThumbnailItem& item = *m_items[static_cast<size_t>(i)];
    item.m_rcCell = GridCellRect(static_cast<int>(i), c, scroll, m_metrics);
    if (IsCellCurrent(static_cast<int>(i))) item.DrawCell(painter, font);
  }
  m_nColumns = c;
  if (columnsChanged) RequestSchedule();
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
  SetHot(GridHitTest(p, ScrollPosition(), m_nColumns, n, m_metrics), false);
}

void CFolderView::SetHot(int index, bool bScrollIntoView) {
  const int n = static_cast<int>(m_items.size());
  if (m_nHot >= 0 && m_nHot < n) {
    CThumbnailItem& old = *m_items[static_cast<size_t>(m_nHot)];
    old.m_nState = CThumbnailItem::STATE_NO_LONGER_HOT;
    old.RedrawCell();
  }
  m_nHot = index >= 0 && index < n && IsCellCurrent(index) ? index : -1;
  UpdateCursor();
  if (m_nHot < 0) return;

  CThumbnailItem& hot = *m_items[static_cast<size_t>(m_nHot)];
  if (bScrollIntoView && m_nColumns > 0) {
    // Scroll just far enough that the whole cell is in sight.
    QScrollBar* v = verticalScrollBar();
    const int top = (m_nHot / m_nColumns) * m_metrics.cellHeight;
    const int bottom = top + m_metrics.cellHeight;
    if (top < v->value()) v->setValue(top);
    else if (bottom > v->value() + viewport()->height()) v->setValue(bottom - viewport()->height());
    hot.m_rcCell = GridCellRect(m_nHot, m_nColumns, ScrollPosition(), m_metrics);
  }
  hot.m_nState = CThumbnailItem::STATE_HOT;
  hot.RedrawCell();
  ShowHotDetails();
  if (bScrollIntoView) NotifyFolderAccessibilityFocus(this, m_nHot);
}

void CFolderView::ShowHotDetails() {
  CFrameServices* frame = AfxGetFrameServices();
  if (!frame || m_nHot < 0 || !IsCellCurrent(m_nHot)) return;
  const CThumbnailItem& hot = *m_items[static_cast<size_t>(m_nHot)];
  const FileInfoText info = BuildFileInfoText(hot.m_pItem->szPath);
  const bool folder = info.attributes >= 0 && (info.attributes & FILE_ATTRIBUTE_DIRECTORY);
  frame->SetStatusText(0, info.text);
  frame->SetInfoPanes(hot.m_strInfo, folder ? std::string() : GetFileExtension(GetFileNameOfPath(hot.m_pItem->szPath)));
}

// ---------------------------------------------------------------- keyboard

int CFolderView::KeyTarget(int key) const {
  const int n = static_cast<int>(m_items.size());
  const int c = std::max(1, m_nColumns);
  if (n == 0) return -1;
  if (!IsMoveKey(key)) return -1;
  // Without a hot cell every move starts at the first cell.
  if (m_nHot < 0) return key == Qt::Key_End ? n - 1 : 0;
  const int pageRows = std::max(1, viewport()->height() / m_metrics.cellHeight);
  switch (key) {
    case Qt::Key_Left: return std::max(0, m_nHot - 1);
    case Qt::Key_Right: return std::min(n - 1, m_nHot + 1);
    case Qt::Key_Up: return m_nHot - c >= 0 ? m_nHot - c : m_nHot;
    case Qt::Key_Down: return m_nHot + c < n ? m_nHot + c : m_nHot;
    case Qt::Key_Home: return 0;
    case Qt::Key_End: return n - 1;
    case Qt::Key_PageUp: return std::max(m_nHot % c, m_nHot - pageRows * c);
    case Qt::Key_PageDown: {
      const int target = m_nHot + pageRows * c;
      if (target < n) return target;
      // On the last row the move ends at the last cell of the same column that exists.
      const int lastInColumn = ((n - 1 - m_nHot % c) / c) * c + m_nHot % c;
      return std::max(m_nHot, lastInColumn);
    }
    default: return -1;
  }
}

bool CFolderView::event(QEvent* e) {
  // The grid's own keys win over the frame's accelerators while it has the focus.
  if (e->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(e);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool open = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (mods == Qt::NoModifier && !m_items.empty() && (IsMoveKey(key->key()) || open)) {
      e->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(e);
}

void CFolderView::keyPressEvent(QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  if (mods != Qt::NoModifier) {
    QAbstractScrollArea::keyPressEvent(e);
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    OnOpen();
    e->accept();
    return;
  }
  if (e->key() == Qt::Key_Menu) {
    ShowKeyboardContextMenu();
    e->accept();
    return;
  }
  const int target = KeyTarget(e->key());
  if (target < 0) {
    QAbstractScrollArea::keyPressEvent(e);
    return;
  }
  if (target != m_nHot) SetHot(target, true);
  e->accept();
}

void CFolderView::UpdateCursor() {
  viewport()->setCursor(m_nHot >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

const FolderItem* CFolderView::HotItem() const {
  return m_nHot >= 0 && IsCellCurrent(m_nHot) ? m_items[static_cast<size_t>(m_nHot)]->m_pItem : nullptr;
}

std::string CFolderView::HotPath() const {
  const FolderItem* item = HotItem();
  return item ? item->szPath : std::string();
}

void CFolderView::mouseReleaseEvent(QMouseEvent* e) {
  // Opening an entry or a command of its menu may replace this view.
  QPointer<CFolderView> self(this);
  if (e->button() == Qt::LeftButton) OnOpen();
  else if (e->button() == Qt::RightButton) ShowHotContextMenu(e->globalPosition().toPoint());
  if (self) QAbstractScrollArea::mouseReleaseEvent(e);
}

void CFolderView::contextMenuEvent(QContextMenuEvent* e) {
  // The entry's menu opens when the right button comes up; from the keyboard it opens over the
  // hot cell.
  if (e->reason() != QContextMenuEvent::Mouse) ShowKeyboardContextMenu();
  e->accept();
}

void CFolderView::ShowKeyboardContextMenu() {
  const QPoint centre =
      m_nHot >= 0 && m_nColumns > 0 ? GridCellRect(m_nHot, m_nColumns, ScrollPosition(), m_metrics).center() : QPoint(-1, -1);
  ShowHotContextMenu(viewport()->rect().contains(centre) ? viewport()->mapToGlobal(centre) : QCursor::pos());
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

bool CFolderView::HandlesCommand(int nID) const {
  return nID == ID_TREE_OPEN || nID == ID_TREE_SHELL_OPEN || FindSizeCommand(nID);
}

void CFolderView::OnCommand(int nID) {
  if (nID == ID_TREE_OPEN) OnOpen();
  else if (nID == ID_TREE_SHELL_OPEN) OnShellOpen();
  else if (const ThumbnailSizeCommand* size = FindSizeCommand(nID)) SetThumbnailSize(size->size);
}

bool CFolderView::OnUpdateCommand(CCmdUI& ui) {
  if (const ThumbnailSizeCommand* size = FindSizeCommand(ui.nID)) {
    ui.Enable(true);
    ui.SetRadio(size->size == m_metrics.thumbWidth);
    return true;
  }
  if (ui.nID != ID_TREE_OPEN) return false;
  const FolderItem* item = HotItem();
  ui.Enable(item && IsViewableFile(item->szPath));
  return true;
}
