#include "media/MediaView.h"

#include "text/QuorvinDoc.h"

CMediaView::CMediaView(CQuorvinDoc* pDoc, QWidget* parent) : QWidget(parent), CQuorvinViewBase(pDoc) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
}
CMediaView::~CMediaView() = default;

void CMediaView::OnInitialUpdate() {}

void CMediaView::ContributeState(QJsonObject& state) const {
  QJsonObject media;
  media["path"] = QString::fromStdString(m_strPath);
  state["media"] = media;
}

void CMediaView::OpenMedia() {
  if (m_pDocument) m_strPath = m_pDocument->m_strMediaPath;
}
