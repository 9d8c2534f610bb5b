#pragma once
// The folder view: the entries of the folder selected in the tree as a grid of thumbnails.
// Hovering a cell highlights it and shows its details in the status bar; a click opens the
// entry by selecting it in the tree.

#include <QAbstractScrollArea>
#include <QFont>
#include <memory>
#include <string>
#include <vector>

#include "frame/ViewBase.h"
#include "thumbs/ThumbnailItem.h"

class CFolderView : public QAbstractScrollArea, public CQuorvinViewBase {
  Q_OBJECT
public:
  explicit CFolderView(CQuorvinDoc* pDoc, QWidget* parent = nullptr);
  ~CFolderView() override;

  QWidget* Widget() override { return this; }
  void OnInitialUpdate() override;
  void OnShow(const std::string& selectedPath) override { ShowFolder(selectedPath); }
  void ContributeState(QJsonObject& state) const override;

  // Builds the cells of the folder (the entries in g_folderItems) and makes the thumbnails
  // of the first screen; the others are made when first painted.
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

  std::string m_strFolder;
  std::vector<std::unique_ptr<CThumbnailItem>> m_items;
  int m_nColumns = 0;
  int m_nHot = -1;

protected:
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

  std::unique_ptr<CellColours> m_pColours;
  QFont m_fontCaption;
  bool m_bCaptionFontMade = false;
  QSize m_sizeTotal;
  int m_nBuild = 0;  // counts builds, so a build interrupted by another one stops
};
