#include "image/PictureView.h"

#include "text/QuorvinDoc.h"

CPictureView::CPictureView(CQuorvinDoc* pDoc, QWidget* parent) : QAbstractScrollArea(parent), CQuorvinViewBase(pDoc) {}
CPictureView::~CPictureView() = default;

void CPictureView::OnInitialUpdate() {}
void CPictureView::ContributeState(QJsonObject& state) const {}

void CPictureView::LoadPicture() {
  if (m_pDocument) m_strPath = m_pDocument->m_strMediaPath;
}

void CPictureView::RecalcImageLayout() {}
