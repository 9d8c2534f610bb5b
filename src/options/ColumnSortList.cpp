#include "options/ColumnSortList.h"

#include <QPainter>
#include <QStyleOptionHeader>
#include <functional>

#include "platform/codepage/CodePage.h"

namespace {

// The item's own copy of its texts, as bytes, beside the texts shown.
constexpr int TEXT_ROLE = Qt::UserRole + 1;

bool AllDigits(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The decimal value of the leading digits (none: 0), compared without overflow.
int CompareDecimal(const std::string& a, const std::string& b) {
  auto digits = [](const std::string& s) {
    size_t end = 0;
    while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
    size_t start = 0;
    while (start < end && s[start] == '0') ++start;
    return s.substr(start, end - start);
  };
  const std::string x = digits(a), y = digits(b);
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  const int c = x.compare(y);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string Part(const std::string& s, size_t pos, size_t len) { return pos < s.size() ? s.substr(pos, len) : std::string(); }

bool IsDate(const std::string& s) {
  if (s.size() != 10 || s[2] != '/' || s[5] != '/') return false;
  for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Merge sort that stays within bounds whatever the comparison answers.
void SortItems(std::vector<QTreeWidgetItem*>& items, const std::function<bool(QTreeWidgetItem*, QTreeWidgetItem*)>& less) {
  if (items.size() < 2) return;
  std::vector<QTreeWidgetItem*> left(items.begin(), items.begin() + static_cast<long>(items.size() / 2));
  std::vector<QTreeWidgetItem*> right(items.begin() + static_cast<long>(items.size() / 2), items.end());
  SortItems(left, less);
  SortItems(right, less);
  size_t i = 0, j = 0, k = 0;
  while (i < left.size() && j < right.size()) items[k++] = less(right[j], left[i]) ? right[j++] : left[i++];
  while (i < left.size()) items[k++] = left[i++];
  while (j < right.size()) items[k++] = right[j++];
}

}  // namespace

int CompareColumnTexts(const std::string& first, const std::string& second, bool ascending) {
  const std::string& s = ascending ? first : second;
  const std::string& t = ascending ? second : first;
  // The kind of comparison follows the first item's own text.
  if (AllDigits(first)) return CompareDecimal(s, t);
  if (IsDate(first)) {
    for (auto [pos, len] : {std::pair<size_t, size_t>{6, 4}, {3, 2}, {0, 2}})
      if (const int c = CompareDecimal(Part(s, pos, len), Part(t, pos, len)); c != 0) return c;
    return 0;
  }
  const int c = QString::localeAwareCompare(CodePage::ToQString(s), CodePage::ToQString(t));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::vector<ColumnHeading> ParseHeadings(const std::string& headings) {
  std::vector<ColumnHeading> columns;
  size_t pos = 0;
  for (;;) {
    const size_t comma = headings.find(',', pos);
    if (comma == std::string::npos) break;
    ColumnHeading h;
    h.name = headings.substr(pos, comma - pos);
    size_t end = headings.find(';', comma + 1);
    if (end == std::string::npos) end = headings.size();
    h.width = std::atoi(headings.substr(comma + 1, end - comma - 1).c_str());
    columns.push_back(h);
    if (end >= headings.size()) break;
    pos = end + 1;
  }
  return columns;
}

// ---------------------------------------------------------------- header

CSortArrowHeader::CSortArrowHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  setSortIndicatorShown(false);
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CSortArrowHeader::SetSortArrow(int column, bool ascending) {
  m_nSortColumn = column;
  m_bSortAscending = ascending;
  m_ownerDrawn.insert(column);
  viewport()->update();
}

void CSortArrowHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!m_ownerDrawn.contains(logicalIndex)) {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    return;
  }
  const int q = rect.height() / 4;
  const bool isSort = logicalIndex == m_nSortColumn;
  painter->save();
  painter->setClipRect(rect);
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->fillRect(rect, palette().button());

  QStyleOptionHeader opt;
  initStyleOptionForIndex(&opt, logicalIndex);
  const QString text = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
  const QVariant alignValue = model() ? model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole) : QVariant();
  const Qt::Alignment align = alignValue.isValid() ? Qt::Alignment(alignValue.toInt()) : defaultAlignment();
  int horizontal = Qt::AlignLeft;
  if (align & Qt::AlignHCenter) horizontal = Qt::AlignHCenter;
  else if (align & Qt::AlignRight) horizontal = Qt::AlignRight;

  QRect textRect = rect.adjusted(q, 0, -q - (isSort ? 3 * q : 0), 0);
  if (opt.state & QStyle::State_Sunken) textRect.adjust(1, 2, 1, 0);
  if (textRect.width() > 0 && textRect.height() > 0) {
    painter->setPen(palette().buttonText().color());
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, horizontal | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  }

  if (isSort) {
    // Edges as the window system's rectangles have them: right and bottom are outside.
    const int r = rect.x() + rect.width(), b = rect.y() + rect.height(), top = rect.y();
    const QPen light(palette().light().color(), 1, Qt::SolidLine);
    const QPen shadow(palette().dark().color(), 1, Qt::SolidLine);
    if (m_bSortAscending) {
      const QPoint apex(r - 2 * q, top + q), baseRight(r - q, b - q - 1), baseLeft(r - 3 * q - 2, b - q - 1);
      painter->setPen(light);
      painter->drawLine(apex, baseRight);
      painter->drawLine(baseRight, baseLeft);
      painter->setPen(shadow);
      painter->drawLine(baseLeft, apex);
    } else {
      const QPoint apex(r - 2 * q - 1, b - q), baseLeft(r - 3 * q - 1, top + q), baseRight(r - q - 1, top + q);
      painter->setPen(light);
      painter->drawLine(baseRight, apex);
      painter->setPen(shadow);
      painter->drawLine(baseLeft, apex);
      painter->drawLine(baseLeft, baseRight);
    }
  }
  painter->restore();
}

// ---------------------------------------------------------------- list

CColumnSortList::CColumnSortList(QWidget* parent) : QTreeWidget(parent), m_header(new CSortArrowHeader(this)) {
  setHeader(m_header);
  setColumnCount(0);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  // The list sorts itself (the toolkit's sorting stays off); the header still takes clicks.
  setSortingEnabled(false);
  m_header->setSectionsClickable(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setIconSize(QSize(16, 16));
  setFrameShape(QFrame::StyledPanel);
  connect(m_header, &QHeaderView::sectionClicked, this, &CColumnSortList::OnColumnClick);
}

bool CColumnSortList::SetHeadings(const std::string& headings) {
  for (const ColumnHeading& h : ParseHeadings(headings)) {
    setColumnCount(m_nColumns + 1);
    QTreeWidgetItem* head = headerItem();
    if (!head) return false;
    head->setText(m_nColumns, CodePage::ToQString(h.name));
    head->setTextAlignment(m_nColumns, Qt::AlignLeft | Qt::AlignVCenter);
    setColumnWidth(m_nColumns, h.width);
    ++m_nColumns;
  }
  return true;
}

int CColumnSortList::AddItem(const std::vector<std::string>& texts) {
  auto* item = new QTreeWidgetItem();
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  for (int c = 0; c < m_nColumns; ++c) {
    const std::string text = static_cast<size_t>(c) < texts.size() ? texts[static_cast<size_t>(c)] : std::string();
    item->setText(c, CodePage::ToQString(text));
    item->setData(c, TEXT_ROLE, QByteArray::fromStdString(text));
  }
  item->setCheckState(0, Qt::Unchecked);
  addTopLevelItem(item);
  return topLevelItemCount() - 1;
}

std::string CColumnSortList::GetItemText(int item, int column) const {
  const QTreeWidgetItem* it = topLevelItem(item);
  return it ? it->data(column, TEXT_ROLE).toByteArray().toStdString() : std::string();
}

bool CColumnSortList::GetCheck(int item) const {
  const QTreeWidgetItem* it = topLevelItem(item);
  return it && it->checkState(0) != Qt::Unchecked;
}

void CColumnSortList::SetCheck(int item, bool checked) {
  if (QTreeWidgetItem* it = topLevelItem(item)) it->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void CColumnSortList::SetItemImage(int item, const QIcon& icon) {
  if (QTreeWidgetItem* it = topLevelItem(item)) it->setIcon(0, icon);
}

void CColumnSortList::OnColumnClick(int column) {
  const bool ascending = column != m_nSortColumn || !m_bSortAscending;
  m_nSortColumn = column;
  m_bSortAscending = ascending;
  m_header->SetSortArrow(column, ascending);

  QTreeWidgetItem* current = currentItem();
  std::vector<QTreeWidgetItem*> items;
  while (topLevelItemCount() > 0) items.push_back(takeTopLevelItem(0));
  SortItems(items, [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return CompareColumnTexts(a->data(column, TEXT_ROLE).toByteArray().toStdString(),
                              b->data(column, TEXT_ROLE).toByteArray().toStdString(), ascending) < 0;
  });
  for (QTreeWidgetItem* it : items) addTopLevelItem(it);
  if (current) setCurrentItem(current);
}
