#include "media/MediaView.h"

#include <QApplication>
#include <QCursor>
#include <QJsonArray>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>

#include "app/FileTypes.h"
#include "app/MessageBox.h"
#include "app/QuorvinApp.h"
#include "frame/FrameServices.h"
#include "frame/MenuCopy.h"
#include "image/ImageGeometry.h"
#include "media/MediaBar.h"
#include "platform/codepage/CodePage.h"
#include "platform/mci/Mci.h"
#include "resources/CommandIds.h"
#include "text/QuorvinDoc.h"
#include "resources/Strings.h"

namespace {

// Positions in the main menu.

QJsonArray Pair(int a, int b) { return QJsonArray{a, b}; }

}  // namespace

QRect ComputeVideoLayout(const std::string& zoomText, int W, int H, bool bFullScreen, QSize natural) {
  const int B = bFullScreen ? H : H - MEDIA_BAR_CY;
  const int w0 = natural.width(), h0 = natural.height();
  int width = W, height = B;
  if (w0 > 0 && h0 > 0) {
    if (zoomText == "X%") {
      const float a = static_cast<float>(w0) / static_cast<float>(h0);
      if (B > 0 && static_cast<float>(W) / static_cast<float>(B) >= a) {
        width = static_cast<int>(static_cast<float>(B) * a);
      } else {
        height = static_cast<int>(static_cast<long long>(W) * h0 / w0);
      }
    } else {
      const float scale = static_cast<float>(std::atoi(zoomText.c_str())) * 0.01f;
      width = static_cast<int>(static_cast<float>(w0) * scale);
      height = static_cast<int>(static_cast<float>(h0) * scale);
    }
  }
  // A video without a size of its own fills the space above the bar.
  const int left = (W - width) / 2, top = (B - height) / 2;
  return QRect(left, top, width, height);
}

CMediaView::CMediaView(CQuorvinDoc* pDoc, QWidget* parent, MciBackend backend)
    : QWidget(parent), CQuorvinViewBase(pDoc), m_player(std::move(backend)) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setFocusPolicy(Qt::StrongFocus);
  SetAccessibleTexts(this, IDS_ACC_MEDIA, IDS_ACC_MEDIA_DESC);
  m_bar = new CMediaBar(this);
}

CMediaView::~CMediaView() {
  if (!m_bClosed) m_player.Close();
  delete m_bar;
}

void CMediaView::OnViewClosing() {
  if (m_bClosed) return;
  m_bClosed = true;
  if (m_bar) {
    m_bar->m_timer.stop();  // its polls would reach the next view's device
    m_bar->hide();
  }
  m_player.Close();
}

void CMediaView::OnInitialUpdate() {}

void CMediaView::OpenMedia() {
  if (!m_pDocument) return;
  const std::string path = m_pDocument->m_strMediaPath;
  const bool wasOpen = !m_strPath.empty();
  if (path == m_strPath) return;
  m_strPath = path;
  m_nKind = GetFileKind(path);
  if (wasOpen) m_player.Close();
  std::string result;
  m_player.Open(this, path, result);
  // The view may have left the pane, or been given another file, while the file opened.
  if (m_bClosed || m_strPath != path) return;
  if (result != "OK" && m_player.m_nError == MCIERR_OPEN_CANCELLED) return;
  if (result != "OK") {
    AfxMessageBox(CodePage::ToQString(result + "\n    " + path), QMessageBox::Warning);
    return;
  }
  CQuorvinApp* app = AfxGetQuorvinApp();
  m_player.SetAudio(app ? app->m_nMediaVolume > 0 : true);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_player.PlayFromStart();
  m_bHasVideo = m_player.m_bVideo;
  if (m_bHasVideo) {
    if (QWidget* display = m_player.GetWindowHandle()) m_rcNatural = display->geometry();
  }
  m_bar->MediaOpened();
  QApplication::restoreOverrideCursor();
  LayoutVideo();
  PlaceVideo();
  m_bar->PlaceBar(true);
}

void CMediaView::LayoutVideo() {
  if (m_nKind != FT_MOVIE) return;
  CFrameServices* frame = AfxGetFrameServices();
  m_bFullScreenLayout = frame && frame->IsFullScreen();
  m_rcVideo = ComputeVideoLayout(frame ? frame->GetZoomText() : "X%", width(), height(), m_bFullScreenLayout,
                                 m_rcNatural.size());
}

void CMediaView::PlaceVideo() {
  if (m_nKind != FT_MOVIE) return;
  m_player.PutWindow(m_rcVideo.left(), m_rcVideo.top(), m_rcVideo.width(), m_rcVideo.height());
  if (QWidget* display = m_player.GetWindowHandle()) display->update();
}

void CMediaView::RelayoutVideo() {
  LayoutVideo();
  PlaceVideo();
}

void CMediaView::Relayout() {
  RelayoutVideo();
  repaint();
}

void CMediaView::SelectZoom(int nID) {
  CFrameServices* frame = AfxGetFrameServices();
  if (frame && frame->StepZoom(nID)) RelayoutVideo();
}

void CMediaView::OnZoomFit() { SelectZoom(ID_ZOOM_FIT); }
void CMediaView::OnZoomFullSize() { SelectZoom(ID_ZOOM_FULL); }
void CMediaView::OnZoomIn() { SelectZoom(ID_ZOOM_IN); }
void CMediaView::OnZoomOut() { SelectZoom(ID_ZOOM_OUT); }

bool CMediaView::HandlesCommand(int nID) const {
  return nID == ID_EDIT_COPY || nID == ID_ZOOM_FIT || nID == ID_ZOOM_FULL || nID == ID_ZOOM_IN || nID == ID_ZOOM_OUT;
}

bool CMediaView::OnUpdateCommand(CCmdUI& ui) {
  // Zoom follows the frame's rule; Copy needs a video frame.
  if (ui.nID != ID_EDIT_COPY) return false;
  ui.Enable(m_bHasVideo);
  return true;
}

void CMediaView::OnCommand(int nID) {
  switch (nID) {
    case ID_ZOOM_FIT: OnZoomFit(); break;
    case ID_ZOOM_FULL: OnZoomFullSize(); break;
    case ID_ZOOM_IN: OnZoomIn(); break;
    case ID_ZOOM_OUT: OnZoomOut(); break;
    case ID_EDIT_COPY: m_player.CopyFrame(); break;
    default: break;
  }
}

std::unique_ptr<QMenu> CMediaView::BuildContextMenu() {
  CFrameServices* frame = AfxGetFrameServices();
  if (!frame) return nullptr;
  std::unique_ptr<QMenu> viewMenu = frame->CreatePopupFromMainMenu(MENU_VIEW, this);
  std::unique_ptr<QMenu> editMenu = frame->CreatePopupFromMainMenu(MENU_EDIT, this);
  std::unique_ptr<QMenu> fileMenu = frame->CreatePopupFromMainMenu(MENU_FILE, this);
  auto menu = std::make_unique<QMenu>(this);
  CopyMenuEntries(*menu, SubMenuAt(viewMenu.get(), VIEW_SUB_IMAGE), {0, 1, 2, 3, -1, 10, -1});
  CopyMenuEntries(*menu, SubMenuAt(viewMenu.get(), VIEW_SUB_FILE), {0, 1, 2, 3, -1});
  CopyMenuEntries(*menu, editMenu.get(), {3, -1});
  CopyMenuEntries(*menu, fileMenu.get(), {1});
  if (!frame->IsFullScreen()) CopyMenuEntries(*menu, fileMenu.get(), {-1, 3, 4});
  // The copies' owners go with this function; the actions themselves are the frame's.
  return menu;
}

void CMediaView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  m_bar->PlaceBar(true);
  RelayoutVideo();
}

void CMediaView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (m_nKind == FT_MOVIE) {
    if (QWidget* display = m_player.GetWindowHandle()) {
      if (display->geometry() != m_rcVideo) PlaceVideo();
    }
  }
}

void CMediaView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::RightButton) return QWidget::mousePressEvent(e);
  if (std::unique_ptr<QMenu> menu = BuildContextMenu()) {
    if (g_bUnattended) {
      menu->popup(QCursor::pos());
      menu->close();
    } else {
      menu->exec(QCursor::pos());
    }
  }
  e->accept();
}

void CMediaView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (CFrameServices* frame = AfxGetFrameServices()) frame->ToggleFullScreen();
}

void CMediaView::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    if (CFrameServices* frame = AfxGetFrameServices()) frame->LeaveFullScreen();
  }
  // The players' keys: Space or K plays and pauses, J and L step a frame back and on.
  if (m_bar && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    switch (e->key()) {
      case Qt::Key_Space:
      case Qt::Key_K: m_bar->OnPlayClicked(); return e->accept();
      case Qt::Key_J: m_bar->Step(1); return e->accept();
      case Qt::Key_L: m_bar->Step(-1); return e->accept();
      default: break;
    }
  }
  QWidget::keyPressEvent(e);
}

void CMediaView::wheelEvent(QWheelEvent* e) {
  CFrameServices* frame = AfxGetFrameServices();
  if (frame) frame->SelectAdjacentFile(e->angleDelta().y() > 0);
  e->accept();
}

bool CMediaView::IsBarVisible() const {
  if (!m_bar->isVisible()) return false;
  const QRect bar = m_bar->geometry().intersected(rect());
  if (bar.isEmpty()) return false;
  // Children later in the list lie on top: none of them may cover the bar.
  const QObjectList& children = this->children();
  for (qsizetype i = children.indexOf(m_bar) + 1; i < children.size(); ++i) {
    auto* w = qobject_cast<QWidget*>(children[i]);
    if (w && w->isVisible() && w->geometry().intersects(bar)) return false;
  }
  return true;
}

void CMediaView::ContributeState(QJsonObject& state) const {
  QJsonObject media;
  media["path"] = CodePage::PathToQString(m_strPath);
  media["deviceType"] = QString::fromStdString(m_player.m_strDeviceType);
  media["openType"] = QString::fromStdString(m_player.m_strType);
  media["timeFormat"] = QString::fromStdString(m_player.m_strTimeFormat);
  media["length"] = m_player.m_nLength;
  media["lengthSeconds"] = m_player.m_strPath.empty() ? 0 : m_player.GetLengthSeconds();
  media["position"] = m_bar->m_nLastPos;
  media["state"] = m_bar->m_nState == CMediaBar::PLAYING  ? "playing"
                   : m_bar->m_nState == CMediaBar::PAUSED ? "paused"
                                                          : "stopped";
  media["hasVideo"] = m_bHasVideo;
  const QRect video = m_bHasVideo ? m_rcVideo : QRect();
  media["videoSize"] = m_bHasVideo ? Pair(m_rcNatural.width(), m_rcNatural.height()) : Pair(0, 0);
  media["videoRect"] = QJsonArray{video.left(), video.top(), video.width(), video.height()};
  media["volume"] = AfxGetQuorvinApp() ? AfxGetQuorvinApp()->m_nMediaVolume : 0;
  const QRect bar = m_bar->geometry().intersected(rect());
  media["barRect"] = QJsonArray{bar.left(), bar.top(), bar.width(), bar.height()};
  media["barVisible"] = IsBarVisible();
  media["ended"] = m_bar->m_bEnded;
  state["media"] = media;
}
