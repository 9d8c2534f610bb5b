#pragma once
// The folder view: the entries of the folder selected in the tree as a grid of thumbnails.
// Hovering a cell highlights it and shows its details in the status bar; a click opens the
// entry by selecting it in the tree.

#include <QAbstractScrollArea>
#include <QFont>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "frame/ViewBase.h"
#include "thumbs/ThumbnailGrid.h"
#include "thumbs/ThumbnailItem.h"

class CProgressBar;
class CThumbnailSink;

class CFolderView : public QAbstractScrollArea, public CQuorvinViewBase {
  Q_OBJECT
public:
  explicit CFolderView(CQuorvinDoc* pDoc, QWidget* parent = nullptr);
  ~CFolderView() override;

  QWidget* Widget() override { return this; }
  void OnInitialUpdate() override;
  void OnShow(const std::string& selectedPath) override { ShowFolder(selectedPath); }
  void ContributeState(QJsonObject& state) const override;

  // Builds the cells of the folder (the entries in g_folderItems) and queues the thumbnails
  // of the first screen; they appear as the thumbnail threads deliver them, the cells near
  // the view next. The frame stays usable meanwhile.
  void ShowFolder(const std::string& path);
  // Lays out and paints the whole grid now.
  void PaintGrid();

  bool HandlesCommand(int nID) const override;
  void OnCommand(int nID) override;
  bool OnUpdateCommand(CCmdUI& ui) override;

  // The scroll position (sx, sy) in pixels.
  QPoint ScrollPosition() const;
  // The caption font, about 13 pixels a line.
  const QFont& CaptionFont();
  // Cells whose thumbnail has been made.
  int MadeCount() const;
  // The grid's measures at the thumbnail size in force.
  const GridMetrics& Metrics() const { return m_metrics; }
  // Counts folder builds; a cell's accessible item belongs to one build.
  int BuildNumber() const { return m_nBuild; }
  // Makes cell index the hot cell (or none for -1), as the mouse or the keyboard does.
  void SetHot(int index, bool bScrollIntoView);
  // The path of the hot entry; empty when no cell is hot.
  std::string HotPath() const;

  std::string m_strFolder;
  std::vector<std::unique_ptr<CThumbnailItem>> m_items;
  int m_nColumns = 0;
  int m_nHot = -1;

protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

private:
  void LayOutAndDraw(QPainter& painter);
  void SetScrollSizes(QSize total, QSize page, QSize line);
  void OnMouseMove(QPoint p);
  void UpdateCursor();
  // The cell still shows an entry of the current folder item list.
  bool IsCellCurrent(int index) const;
  const FolderItem* HotItem() const;
  void OnOpen();
  void OnShellOpen();
  void ShowHotContextMenu(QPoint globalPos);
  // The menu key: the hot entry's menu over its cell.
  void ShowKeyboardContextMenu();
  // Queues the thumbnails of the cells in sight and near them, most visible first; jobs for
  // cells far out of sight are dropped.
  void ScheduleThumbnails();
  void RequestSchedule();
  // Takes what the thumbnail threads delivered and shows it.
  void TakeThumbnails();
  void SetThumbnailSize(int size);
  void EndProgress();
  // The hot entry's details in the status bar.
  void ShowHotDetails();
  // The cell a key moves the hot cell to, or -1 when the key is not a move.
  int KeyTarget(int key) const;

  std::unique_ptr<CellColours> m_pColours;
  QFont m_fontCaption;
  bool m_bCaptionFontMade = false;
  QSize m_sizeTotal;
  int m_nBuild = 0;  // counts builds; results of an earlier build are dropped
  GridMetrics m_metrics;
  std::shared_ptr<CThumbnailSink> m_pSink;
  bool m_bScheduleRequested = false;
  // The first screen's progress while its thumbnails arrive.
  QPointer<CProgressBar> m_pProgress;  // a child of the status bar, which may go first
  int m_nFirstScreen = 0;         // cells of the first screen that wait for a picture
  int m_nFirstScreenArrived = 0;
};
