#pragma once
// The picture view: the image named by the document, fitted or zoomed, dragged, turned,
// mirrored, copied and printed. The arithmetic lives in ImageGeometry; this class turns
// events into calls of it and paints.

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <memory>
#include <string>

#include "frame/ViewBase.h"
#include "platform/imaging/Image.h"

class QMenu;
class QPainter;
class QPrinter;
class QTimer;

class CPictureView : public QAbstractScrollArea, public CQuorvinViewBase {
  Q_OBJECT
public:
  enum DragState { DRAG_IDLE = 0, DRAG_MOVING = 1, DRAG_MENU = 2 };

  explicit CPictureView(CQuorvinDoc* pDoc, QWidget* parent = nullptr);
  ~CPictureView() override;

  QWidget* Widget() override { return this; }
  void OnInitialUpdate() override;
  void OnShow(const std::string&) override { LoadPicture(); }
  void Relayout() override;
  void ContributeState(QJsonObject& state) const override;

  bool HandlesCommand(int nID) const override;
  void OnCommand(int nID) override;
  bool OnUpdateCommand(CCmdUI& ui) override;

  // Loads the document's image unless it is the one already shown.
  void LoadPicture();
  // Recomputes the geometry from the zoom text; does not repaint.
  void RecalcImageLayout();
  // Centres or clamps the offset and sets m_rcSrc / m_rcDst; returns the fitting axes.
  int PrepareDrawRects();
  void DrawPicture(QPainter& painter);

  void OnZoomCommand(int nID);
  // Turn left / right, mirror horizontal / vertical (218-221).
  void OnTurnCommand(int nID);
  // The image at the size shown, onto the clipboard.
  void CopyPicture();
  // The whole image at 100 display pixels per inch of paper.
  void PrintPicture(QPainter& painter);
  // Prints on an already set-up printer (a PDF file, or the printer a dialog chose).
  bool PrintToPrinter(QPrinter& printer);
  // The context menu, copied from the main menu.
  std::unique_ptr<QMenu> BuildContextMenu();

  const Imaging::CImage* Image() const { return m_pImage.get(); }

  // The image.
  std::string m_strPath;
  uint32_t m_nFileKind = 0;
  std::unique_ptr<Imaging::CImage> m_pImage;
  std::shared_ptr<const std::string> m_hImageData;  // the file's bytes, as long as m_pImage lives
  bool m_bFirstLoad = true;

  // The geometry.
  double m_dScale = 1.0;
  QSize m_sizeImage;
  QSize m_sizeDisplay;
  QPoint m_ptOffset;
  float m_fAnchorX = 0.5f, m_fAnchorY = 0.5f;
  QRectF m_rcSrc, m_rcDst;
  int m_nDragState = DRAG_IDLE;
  QPoint m_ptLast;
  bool m_bFrozen = false;
  Imaging::CShrinkCache m_shrinkCache;  // the picture at its shrunk display size
  // Animation: the timer that shows the next frame, and the plays left (0: for ever).
  QTimer* m_pFrameTimer = nullptr;
  int m_nPlaysLeft = 0;

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool focusNextPrevChild(bool next) override;

private:
  void ReleaseImage();
  void StartAnimation();
  void OnNextFrame();
  // The status pane's description: the size, and the scale when less detail is shown than
  // the zoom asks for, or why nothing is shown.
  std::string DescribeImage() const;
  void ReadImageFile();
  void UpdateCursor();
  // Draws at once after a drag or key step, unless nothing can have moved.
  void DrawNow();
  void RedrawAll();
  void OrientPage(QPrinter& printer) const;
  void OnFilePrint(bool bShowDialog);
  void OnFilePrintPreview();
};
