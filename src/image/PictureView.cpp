#include "image/PictureView.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QJsonArray>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <cmath>

#include "app/FileTypes.h"
#include "app/MessageBox.h"  // g_bUnattended
#include "app/QuorvinApp.h"
#include "convert/SavePictureAs.h"
#include "frame/FrameServices.h"
#include "frame/MenuCopy.h"
#include "image/IconFile.h"
#include "image/ImageGeometry.h"
#include "platform/codepage/CodePage.h"
#include "resources/CommandIds.h"
#include "resources/Strings.h"
#include "text/QuorvinDoc.h"

namespace {

const QColor BACKGROUND(168, 168, 168);
const QColor ICON_BACKGROUND(200, 200, 200);
// Display pixels per inch of paper.
constexpr double PRINT_PIXELS_PER_INCH = 100.0;

// Main-menu positions the context menu copies.

QJsonArray Pair(double a, double b) { return QJsonArray{a, b}; }

}  // namespace

CPictureView::CPictureView(CQuorvinDoc* pDoc, QWidget* parent) : QAbstractScrollArea(parent), CQuorvinViewBase(pDoc) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  SetAccessibleTexts(this, IDS_ACC_PICTURE, IDS_ACC_PICTURE_DESC);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setMouseTracking(false);
  UpdateCursor();
  m_pFrameTimer = new QTimer(this);
  m_pFrameTimer->setSingleShot(true);
  connect(m_pFrameTimer, &QTimer::timeout, this, &CPictureView::OnNextFrame);
}

CPictureView::~CPictureView() { ReleaseImage(); }

void CPictureView::OnInitialUpdate() {}

void CPictureView::ReleaseImage() {
  // The image first, then the bytes it was decoded from.
  if (m_pFrameTimer) m_pFrameTimer->stop();
  m_shrinkCache.Clear();
  m_pImage.reset();
  m_hImageData.reset();
}

// ---------------------------------------------------------------- loading

void CPictureView::LoadPicture() {
  const std::string path = m_pDocument ? m_pDocument->m_strMediaPath : std::string();
  if (path != m_strPath) {
    m_strPath = path;
  } else if (!m_bFirstLoad) {
    return;  // the same file: a turned image stays turned
  }
  m_bFirstLoad = false;
  m_nFileKind = GetFileKind(m_strPath);
  ReleaseImage();

  if (m_nFileKind & FT_CURSOR) {
    m_pImage = std::make_unique<Imaging::CImage>(Imaging::CImage::FromIcon(GetShellFileIcon(m_strPath)));
  } else if (m_nFileKind & FT_ICON) {
    m_pImage = std::make_unique<Imaging::CImage>(Imaging::CImage::FromIcon(LoadIconFile(m_strPath)));
  } else {
    ReadImageFile();
  }
  m_fAnchorX = m_fAnchorY = 0.0f;
  RecalcImageLayout();
  StartAnimation();
  viewport()->update();
}

void CPictureView::ReadImageFile() {
  auto data = std::make_shared<std::string>();
  if (!Imaging::ReadFileBytes(m_strPath, *data)) {
    // The document's open reports the file error for the cause; the view just shows nothing.
    if (CFrameServices* frame = AfxGetFrameServices()) frame->SetInfoPanes("", "");
    return;
  }
  m_hImageData = std::move(data);
  // Fitted, the picture needs only the detail of the window; zooming in decodes more.
  CFrameServices* frame = AfxGetFrameServices();
  const bool fit = frame && frame->GetZoomText() == "X%";
  m_pImage = std::make_unique<Imaging::CImage>(
      Imaging::CImage::FromBytes(m_hImageData, fit ? viewport()->size() : QSize()));
}

void CPictureView::StartAnimation() {
  m_pFrameTimer->stop();
  if (!m_pImage || m_pImage->FrameCount() < 2) return;
  m_pImage->SetFrame(0);
  m_nPlaysLeft = m_pImage->LoopCount();
  m_pFrameTimer->start(m_pImage->FrameDelay(0));
}

void CPictureView::OnNextFrame() {
  if (!m_pImage || m_pImage->FrameCount() < 2) return;
  int next = m_pImage->CurrentFrame() + 1;
  if (next >= m_pImage->FrameCount()) {
    // A loop count of n plays the animation n times, then it rests on its last frame.
    if (m_nPlaysLeft > 0 && --m_nPlaysLeft == 0) return;
    next = 0;
  }
  m_pImage->SetFrame(next);
  m_shrinkCache.Clear();
  viewport()->update();
  m_pFrameTimer->start(m_pImage->FrameDelay(next));
}

std::string CPictureView::DescribeImage() const {
  if (!m_pImage) return {};
  std::string text = GetImageInfoText(*m_pImage);
  const bool ja = AfxGetQuorvinApp() && AfxGetQuorvinApp()->m_bJapanese;
  switch (m_pImage->Error()) {
    case Imaging::DecodeError::None: break;
    case Imaging::DecodeError::Unreadable:
      return text + " " + LoadResString(IDS_PICTURE_UNREADABLE, ja);
    case Imaging::DecodeError::OverBudget:
      return text + " " + LoadResString(IDS_PICTURE_OVER_BUDGET, ja);
    case Imaging::DecodeError::Truncated:
      return text + " " + LoadResString(IDS_PICTURE_TRUNCATED, ja);
  }
  const double held = m_pImage->HeldScale();
  if (held < 0.999 && m_dScale > held * 1.001) {
    const int percent = std::max(1, int(std::lround(held * 100)));
    text += " " + FormatResString(IDS_PICTURE_SHOWN_AT, ja, {std::to_string(percent)});
  }
  return text;
}

// ---------------------------------------------------------------- geometry

void CPictureView::RecalcImageLayout() {
  if (m_bFrozen || !m_pImage) return;
  CFrameServices* frame = AfxGetFrameServices();
  m_sizeImage = QSize(m_pImage->Width(), m_pImage->Height());
  const QSize client = viewport()->size();
  if (m_sizeImage.isEmpty()) {
    // Nothing decoded: nothing to place.
    m_dScale = 1.0;
    m_sizeDisplay = QSize(0, 0);
    m_ptOffset = QPoint(client.width() / 2, client.height() / 2);
  } else {
    const std::string zoom = frame ? frame->GetZoomText() : std::string("100%");
    const ImageLayout layout = ComputeImageLayout(m_sizeImage, client, zoom, m_fAnchorX, m_fAnchorY);
    m_dScale = layout.dScale;
    m_sizeDisplay = layout.sizeDisplay;
    m_ptOffset = layout.ptOffset;
    // More detail than the picture holds: decode it finer (as far as the budget allows).
    if (m_pImage->HeldScale() < m_dScale * 0.999 && m_pImage->EnsureScale(m_dScale)) m_shrinkCache.Clear();
  }
  if (frame) frame->SetInfoPanes(DescribeImage(), GetFileExtension(m_strPath));
}

int CPictureView::PrepareDrawRects() {
  const DrawRects r = ::PrepareDrawRects(viewport()->size(), m_sizeDisplay, m_sizeImage, m_dScale, m_ptOffset,
                                         m_fAnchorX, m_fAnchorY);
  m_rcSrc = r.rcSrc;
  m_rcDst = r.rcDst;
  return r.nFitting;
}

void CPictureView::DrawPicture(QPainter& painter) {
  if (!m_pImage) return;
  PrepareDrawRects();
  if (m_pImage->IsEmpty()) return;
  if (m_nFileKind & (FT_ICON | FT_CURSOR))
    painter.fillRect(QRect(int(m_rcDst.x()), int(m_rcDst.y()), int(m_rcDst.width()), int(m_rcDst.height())),
                     ICON_BACKGROUND);
  m_shrinkCache.Draw(painter, *m_pImage, m_sizeDisplay, m_rcDst, m_rcSrc);
}

void CPictureView::paintEvent(QPaintEvent* e) {
  QPainter painter(viewport());
  QRegion background(e->rect());
  if (m_pImage && !m_pImage->IsEmpty() && !m_pImage->Picture().hasAlphaChannel() && !(m_nFileKind & (FT_ICON | FT_CURSOR))) {
    // An opaque picture covers its rectangle: the background goes only around it.
    PrepareDrawRects();
    background -= m_rcDst.toAlignedRect();
  }
  for (const QRect& r : background) painter.fillRect(r, BACKGROUND);
  DrawPicture(painter);
}

void CPictureView::DrawNow() {
  if (!m_pImage) return;
  // An image that fits both ways cannot move: a drag skips the draw.
  int ox = m_ptOffset.x(), oy = m_ptOffset.y();
  float ax = m_fAnchorX, ay = m_fAnchorY;
  QPoint probe(ox, oy);
  const int fitting =
      ::PrepareDrawRects(viewport()->size(), m_sizeDisplay, m_sizeImage, m_dScale, probe, ax, ay).nFitting;
  if (fitting == 2 && m_nDragState == DRAG_MOVING) return;
  viewport()->repaint();
}

void CPictureView::RedrawAll() { viewport()->repaint(); }

void CPictureView::Relayout() {
  RecalcImageLayout();
  viewport()->repaint();
}

void CPictureView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  CFrameServices* frame = AfxGetFrameServices();
  if (frame && frame->GetZoomText() == "X%") RecalcImageLayout();
}

// ---------------------------------------------------------------- commands

bool CPictureView::HandlesCommand(int nID) const {
  switch (nID) {
    case ID_ZOOM_OUT:
    case ID_ZOOM_IN:
    case ID_ZOOM_FIT:
    case ID_ZOOM_FULL:
    case ID_IMAGE_TURN_LEFT:
    case ID_IMAGE_TURN_RIGHT:
    case ID_IMAGE_MIRROR_HORIZONTAL:
    case ID_IMAGE_MIRROR_VERTICAL:
    case ID_EDIT_COPY:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
    case ID_FILE_PRINT_PREVIEW:
    case ID_FILE_SAVE_AS:
    case ID_VIEW_FULLSCREEN_TOGGLE: return true;
    default: return false;
  }
}

bool CPictureView::OnUpdateCommand(CCmdUI& ui) {
  // Zoom, turns, printing and Save As follow the frame's rules (an image file on show).
  if (ui.nID != ID_EDIT_COPY && ui.nID != ID_VIEW_FULLSCREEN_TOGGLE) return false;
  ui.Enable(true);
  return true;
}

void CPictureView::OnCommand(int nID) {
  switch (nID) {
    case ID_ZOOM_OUT:
    case ID_ZOOM_IN:
    case ID_ZOOM_FIT:
    case ID_ZOOM_FULL: OnZoomCommand(nID); break;
    case ID_IMAGE_TURN_LEFT:
    case ID_IMAGE_TURN_RIGHT:
    case ID_IMAGE_MIRROR_HORIZONTAL:
    case ID_IMAGE_MIRROR_VERTICAL: OnTurnCommand(nID); break;
    case ID_EDIT_COPY: CopyPicture(); break;
    case ID_FILE_PRINT: OnFilePrint(true); break;
    case ID_FILE_PRINT_DIRECT: OnFilePrint(false); break;
    case ID_FILE_PRINT_PREVIEW: OnFilePrintPreview(); break;
    case ID_FILE_SAVE_AS: SavePictureAs(*this); break;
    case ID_VIEW_FULLSCREEN_TOGGLE:
      if (CFrameServices* frame = AfxGetFrameServices()) frame->ToggleFullScreen();
      break;
    default: break;
  }
}

void CPictureView::OnZoomCommand(int nID) {
  CFrameServices* frame = AfxGetFrameServices();
  if (!frame || !frame->StepZoom(nID)) return;
  RecalcImageLayout();
  RedrawAll();
}

void CPictureView::OnTurnCommand(int nID) {
  CFrameServices* frame = AfxGetFrameServices();
  if ((frame && frame->GetRightView() != this) || !m_pImage) return;
  switch (nID) {
    case ID_IMAGE_TURN_LEFT: m_pImage->RotateFlip(Imaging::Rotate270FlipNone); break;
    case ID_IMAGE_TURN_RIGHT: m_pImage->RotateFlip(Imaging::Rotate90FlipNone); break;
    case ID_IMAGE_MIRROR_HORIZONTAL:
      m_pImage->RotateFlip(Imaging::Rotate270FlipX);
      m_pImage->RotateFlip(Imaging::Rotate270FlipNone);
      break;
    case ID_IMAGE_MIRROR_VERTICAL: m_pImage->RotateFlip(Imaging::Rotate180FlipX); break;
    default: return;
  }
  RecalcImageLayout();
  RedrawAll();
}

void CPictureView::CopyPicture() {
  if (!m_pImage || m_pImage->IsEmpty()) return;
  const int w = m_pImage->Width(), h = m_pImage->Height();
  const int bw = int(w * m_dScale), bh = int(h * m_dScale);
  // A bitmap beyond the decode limit (5000% of a photo) is refused rather than allocated.
  if (bw <= 0 || bh <= 0 || qint64(bw) * bh > Imaging::MAX_DECODE_PIXELS) return;
  QImage bitmap(bw, bh, QImage::Format_RGB32);
  if (bitmap.isNull()) return;
  bitmap.fill(Qt::black);
  {
    QPainter painter(&bitmap);
    m_pImage->Draw(painter, QRectF(0, 0, w * m_dScale, h * m_dScale), QRectF(0, 0, w, h));
  }
  QApplication::clipboard()->setImage(bitmap);
}

// ---------------------------------------------------------------- printing

void CPictureView::PrintPicture(QPainter& painter) {
  if (!m_pImage || m_pImage->IsEmpty()) return;
  const int w = m_pImage->Width(), h = m_pImage->Height();
  const double unitsX = painter.device()->logicalDpiX() / PRINT_PIXELS_PER_INCH;
  const double unitsY = painter.device()->logicalDpiY() / PRINT_PIXELS_PER_INCH;
  // A picture larger than the printable area is shrunk to fit it rather than cut off.
  const QRectF place = PlacePrint(QSizeF(w * m_dScale * unitsX, h * m_dScale * unitsY),
                                  QSizeF(painter.device()->width(), painter.device()->height()));
  m_pImage->Draw(painter, place, QRectF(0, 0, w, h));
}

bool CPictureView::PrintToPrinter(QPrinter& printer) {
  m_bFrozen = true;  // begin printing
  QPainter painter;
  const bool ok = painter.begin(&printer);
  if (ok) {
    PrintPicture(painter);
    painter.end();
  }
  m_bFrozen = false;  // end printing
  return ok;
}

void CPictureView::OrientPage(QPrinter& printer) const {
  // The page starts in the picture's own orientation; a choice made in the dialog wins.
  if (m_pImage && !m_pImage->IsEmpty())
    printer.setPageOrientation(m_pImage->Width() > m_pImage->Height() ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void CPictureView::OnFilePrint(bool bShowDialog) {
  QPrinter printer(QPrinter::HighResolution);
  OrientPage(printer);
  m_bFrozen = true;  // prepare printing
  if (bShowDialog) {
    // Unattended runs have nobody to answer the dialog: it counts as cancelled.
    if (g_bUnattended) {
      m_bFrozen = false;
      return;
    }
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) {
      m_bFrozen = false;
      return;
    }
  }
  PrintToPrinter(printer);
}

void CPictureView::OnFilePrintPreview() {
  if (g_bUnattended) return;
  QPrinter printer(QPrinter::HighResolution);
  OrientPage(printer);
  QPrintPreviewDialog preview(&printer, this);
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
    QPainter painter(p);
    PrintPicture(painter);
  });
  m_bFrozen = true;
  preview.exec();
  m_bFrozen = false;
}

// ---------------------------------------------------------------- input

void CPictureView::UpdateCursor() {
  viewport()->setCursor(m_nDragState == DRAG_MOVING ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

void CPictureView::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    m_ptLast = e->position().toPoint();
    if (m_nDragState != DRAG_MENU) m_nDragState = DRAG_MOVING;
    UpdateCursor();
  } else if (e->button() == Qt::RightButton) {
    m_nDragState = DRAG_MENU;
    UpdateCursor();
    std::unique_ptr<QMenu> menu = BuildContextMenu();
    if (menu) menu->exec(QCursor::pos());
  }
  e->accept();
}

void CPictureView::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton)) return;
  const QPoint pt = e->position().toPoint();
  m_ptOffset += pt - m_ptLast;
  m_ptLast = pt;
  DrawNow();
}

void CPictureView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    m_nDragState = DRAG_IDLE;
    UpdateCursor();
  }
}

void CPictureView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (CFrameServices* frame = AfxGetFrameServices()) frame->ToggleFullScreen();
}

void CPictureView::wheelEvent(QWheelEvent* e) {
  if (m_bFrozen) {
    e->ignore();
    return;
  }
  if (CFrameServices* frame = AfxGetFrameServices())
    frame->ExecuteCommand(e->angleDelta().y() > 0 ? ID_FILE_PREVIOUS : ID_FILE_NEXT);
  e->accept();
}

bool CPictureView::focusNextPrevChild(bool) { return false; }  // Tab goes to the tree (keyPressEvent)

bool CPictureView::event(QEvent* e) {
  // Backspace turns back a page here, as in picture viewers; elsewhere it goes up a folder.
  if (e->type() == QEvent::ShortcutOverride) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Backspace && k->modifiers() == Qt::NoModifier) {
      e->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(e);
}

void CPictureView::keyPressEvent(QKeyEvent* e) {
  CFrameServices* frame = AfxGetFrameServices();
  const int key = e->key();
  const Qt::KeyboardModifiers mods = e->modifiers();
  e->accept();
  if (key == Qt::Key_Escape) {
    if (frame) frame->LeaveFullScreen();
    return;
  }
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    if (frame) frame->FocusTree();
    return;
  }
  if (mods & Qt::ShiftModifier) {
    if (const std::optional<QPoint> step = ShiftPanStep(key, mods & Qt::ControlModifier)) {
      m_ptOffset += *step;
      DrawNow();
    }
    return;
  }
  if (!frame) return;
  // Left and Right pan a picture wider than the view, as Shift does; else they turn the page.
  if ((key == Qt::Key_Left || key == Qt::Key_Right) && m_sizeDisplay.width() > viewport()->width()) {
    if (const std::optional<QPoint> step = ShiftPanStep(key, false)) {
      m_ptOffset += *step;
      DrawNow();
    }
    return;
  }
  int command = 0;
  switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Space:
    case Qt::Key_PageDown:
    case Qt::Key_Right: command = ID_FILE_NEXT; break;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_Backspace:
    case Qt::Key_Left: command = ID_FILE_PREVIOUS; break;
    case Qt::Key_Home: command = ID_FILE_FIRST; break;
    case Qt::Key_End: command = ID_FILE_LAST; break;
    default: return;
  }
  frame->ExecuteCommand(command);
  // The keyboard stays with the picture shown, so the next key turns the next page.
  if (CQuorvinViewBase* right = frame->GetRightView(); right && right->Widget()) right->Widget()->setFocus(Qt::OtherFocusReason);
}

std::unique_ptr<QMenu> CPictureView::BuildContextMenu() {
  CFrameServices* frame = AfxGetFrameServices();
  if (!frame) return nullptr;
  std::unique_ptr<QMenu> viewMenu = frame->CreatePopupFromMainMenu(MENU_VIEW, this);
  std::unique_ptr<QMenu> fileMenu = frame->CreatePopupFromMainMenu(MENU_FILE, this);
  std::unique_ptr<QMenu> editMenu = frame->CreatePopupFromMainMenu(MENU_EDIT, this);
  auto menu = std::make_unique<QMenu>(this);
  CopyMenuEntries(*menu, SubMenuAt(viewMenu.get(), VIEW_SUB_IMAGE), {0, 1, 2, 3, -1, 5, 6, 7, 8, -1, 10, -1});
  CopyMenuEntries(*menu, SubMenuAt(viewMenu.get(), VIEW_SUB_FILE), {0, 1, 2, 3, -1});
  CopyMenuEntries(*menu, fileMenu.get(), {1});
  if (!frame->IsFullScreen()) CopyMenuEntries(*menu, fileMenu.get(), {-1, 3, 4});
  CopyMenuEntries(*menu, editMenu.get(), {-1, EDIT_TRASH});
  return menu;
}

// ---------------------------------------------------------------- scripting

void CPictureView::ContributeState(QJsonObject& state) const {
  QJsonObject o;
  o["path"] = CodePage::PathToQString(m_strPath);
  o["imageSize"] = Pair(m_sizeImage.width(), m_sizeImage.height());
  o["displaySize"] = Pair(m_sizeDisplay.width(), m_sizeDisplay.height());
  o["offset"] = Pair(m_ptOffset.x(), m_ptOffset.y());
  o["scale"] = m_dScale;
  o["anchor"] = Pair(m_fAnchorX, m_fAnchorY);
  o["info"] = QString::fromStdString(m_pImage ? GetImageInfoText(*m_pImage) : std::string());
  o["frames"] = m_pImage ? m_pImage->FrameCount() : 0;
  o["frame"] = m_pImage ? m_pImage->CurrentFrame() : 0;
  o["heldScale"] = m_pImage ? m_pImage->HeldScale() : 1.0;
  state["picture"] = o;
}
