#pragma once
// A report-style list that sorts by the column whose header is clicked, with the sort
// direction drawn as an arrow in that header.

#include <QHeaderView>
#include <QSet>
#include <QTreeWidget>
#include <string>
#include <vector>

// How two items' texts in the sort column compare (-1, 0, 1): as numbers when the first
// text is all digits, as dd/mm/yyyy dates when it has that form, else by the locale.
// Descending swaps the two texts.
int CompareColumnTexts(const std::string& first, const std::string& second, bool ascending);

// "Name,width;Name,width": the columns a heading text asks for.
struct ColumnHeading {
  std::string name;
  int width = 0;
};
std::vector<ColumnHeading> ParseHeadings(const std::string& headings);

class CSortArrowHeader : public QHeaderView {
  Q_OBJECT
public:
  explicit CSortArrowHeader(QWidget* parent = nullptr);
  // Marks the column as drawn here and draws the arrow in it.
  void SetSortArrow(int column, bool ascending);
  int SortColumn() const { return m_nSortColumn; }
  bool SortAscending() const { return m_bSortAscending; }
  bool IsOwnerDrawn(int column) const { return m_ownerDrawn.contains(column); }

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
  int m_nSortColumn = -1;
  bool m_bSortAscending = true;
  QSet<int> m_ownerDrawn;
};

class CColumnSortList : public QTreeWidget {
  Q_OBJECT
public:
  explicit CColumnSortList(QWidget* parent = nullptr);

  // Adds the columns of a heading text; false when one cannot be added.
  bool SetHeadings(const std::string& headings);
  // Adds an item at the end with one text per column; returns its index.
  int AddItem(const std::vector<std::string>& texts);

  int GetItemCount() const { return topLevelItemCount(); }
  std::string GetItemText(int item, int column) const;
  // The check box of an item.
  bool GetCheck(int item) const;
  void SetCheck(int item, bool checked);
  void SetItemImage(int item, const QIcon& icon);

  // A click on a column header: a new column sorts ascending, the same one again flips.
  void OnColumnClick(int column);

  CSortArrowHeader* m_header;
  int m_nColumns = 0;
  int m_nSortColumn = -1;
  bool m_bSortAscending = true;
};
