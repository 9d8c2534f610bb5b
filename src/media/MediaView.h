#pragma once
// The media view: plays the audio or video file named by the document. A video plays in
// the device's display window, a child of this view, sized and centred by the zoom box;
// the media bar runs along the bottom.

#include <QRect>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "frame/ViewBase.h"
#include "media/MciPlayer.h"

class CMediaBar;
class QMenu;

// The display window's place for a zoom text ("150%", "X%" to fit) in a view of W × H.
QRect ComputeVideoLayout(const std::string& zoomText, int W, int H, bool bFullScreen, QSize natural);

class CMediaView : public QWidget, public CQuorvinViewBase {
  Q_OBJECT
public:
  explicit CMediaView(CQuorvinDoc* pDoc, QWidget* parent = nullptr, MciBackend backend = MciBackend::System());
  ~CMediaView() override;

  QWidget* Widget() override { return this; }
  void OnInitialUpdate() override;
  void OnShow(const std::string&) override { OpenMedia(); }
  void Relayout() override;
  // Closes the device at once: the next media view opens the same alias.
  void OnViewClosing() override;
  void ContributeState(QJsonObject& state) const override;

  bool HandlesCommand(int nID) const override;
  void OnCommand(int nID) override;
  bool OnUpdateCommand(CCmdUI& ui) override;

  // Opens the document's media file unless it is the one already open, and plays it.
  void OpenMedia();
  void OnZoomFit();
  void OnZoomFullSize();
  void OnZoomIn();
  void OnZoomOut();
  void RelayoutVideo();
  void LayoutVideo();
  void PlaceVideo();
  std::unique_ptr<QMenu> BuildContextMenu();
  CMediaBar* Bar() const { return m_bar; }
  // The bar is shown inside the view and nothing lies on top of it.
  bool IsBarVisible() const;

  CMciPlayer m_player;
  bool m_bHasVideo = false;
  std::string m_strPath;
  bool m_bClosed = false;  // the device was let go when the view left the pane
  bool m_bFullScreenLayout = false;
  uint32_t m_nKind = 0;
  QRect m_rcVideo;
  QRect m_rcNatural;

protected:
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

private:
  void SelectZoom(int nID);
  CMediaBar* m_bar = nullptr;
};
