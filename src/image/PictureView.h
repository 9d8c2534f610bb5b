#pragma once
// The picture view: the image named by the document, fitted or zoomed, dragged, turned.

#include <QAbstractScrollArea>
#include <string>

#include "frame/ViewBase.h"

class CPictureView : public QAbstractScrollArea, public CQuorvinViewBase {
  Q_OBJECT
public:
  explicit CPictureView(CQuorvinDoc* pDoc, QWidget* parent = nullptr);
  ~CPictureView() override;

  QWidget* Widget() override { return this; }
  void OnInitialUpdate() override;
  void ContributeState(QJsonObject& state) const override;

  // Loads the document's image unless it is the one already shown.
  void LoadPicture();
  // Recomputes the geometry after a zoom change.
  void RecalcImageLayout();

  std::string m_strPath;
  bool m_bFirstLoad = true;
};
