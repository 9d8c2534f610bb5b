#include "frame/ExplorerSplitter.h"

#include <QSplitterHandle>

CExplorerSplitter::CExplorerSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
  setChildrenCollapsible(true);
  setOpaqueResize(true);
}

void CExplorerSplitter::ShowLeft(bool bShow) {
  if (count() < 2) return;
  QSplitterHandle* bar = handle(1);
  const int total = width();
  if (!bShow) {
    m_nSavedGapX = handleWidth();
    m_bShowLeft = false;
    setHandleWidth(1);
    bar->setEnabled(false);
    bar->setCursor(Qt::ArrowCursor);
    setSizes({0, std::max(total, 1)});
  } else {
    setHandleWidth(m_nSavedGapX > 0 ? m_nSavedGapX : handleWidth());
    m_bShowLeft = true;
    bar->setEnabled(true);
    bar->setCursor(Qt::SplitHCursor);
    setSizes({260, std::max(total - 260, 1)});
  }
}

void CExplorerSplitter::ReplaceRight(QWidget* view) {
  const QList<int> sizes = this->sizes();
  if (QWidget* old = Right()) {
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
  }
  insertWidget(1, view);
  setStretchFactor(1, 1);
  if (sizes.size() == 2) setSizes(sizes);
}
