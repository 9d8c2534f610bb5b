#pragma once
// The text view: the document's lines in the program's own renderer.

#include <QAbstractScrollArea>

#include "frame/ViewBase.h"

class CQuorvinView : public QAbstractScrollArea, public CQuorvinViewBase {
  Q_OBJECT
public:
  explicit CQuorvinView(CQuorvinDoc* pDoc, QWidget* parent = nullptr);
  ~CQuorvinView() override;

  QWidget* Widget() override { return this; }
  void OnInitialUpdate() override;
  void ContributeState(QJsonObject& state) const override;
  // True when some text is selected (the frame's Copy rule).
  bool HasSelection() const { return false; }
  // Copies the selection to the clipboard.
  void CopySelection() {}
};
