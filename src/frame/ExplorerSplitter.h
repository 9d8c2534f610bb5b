#pragma once
// The frame's 1 x 2 splitter: tree left, current view right. While the tree is hidden the
// bar between the panes cannot be dragged and shows no sizing cursor.

#include <QSplitter>

class CExplorerSplitter : public QSplitter {
  Q_OBJECT
public:
  explicit CExplorerSplitter(QWidget* parent = nullptr);

  // Hides (ideal width 0) or shows (ideal width 260) the left column.
  void ShowLeft(bool bShow);
  bool IsLeftShown() const { return m_bShowLeft; }
  // Puts a new right-hand view in column 1, deleting the old one.
  void ReplaceRight(QWidget* view);
  QWidget* Right() const { return count() > 1 ? widget(1) : nullptr; }

  bool m_bShowLeft = true;
  int m_nSavedGapX = 0;
  int m_nSavedLeftWidth = 260;
};
