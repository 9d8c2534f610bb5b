#pragma once
// The folder view: the entries of the folder selected in the tree as a grid of thumbnails.

#include <QAbstractScrollArea>
#include <string>

#include "frame/ViewBase.h"

class CFolderView : public QAbstractScrollArea, public CQuorvinViewBase {
  Q_OBJECT
public:
  explicit CFolderView(CQuorvinDoc* pDoc, QWidget* parent = nullptr);
  ~CFolderView() override;

  QWidget* Widget() override { return this; }
  void OnInitialUpdate() override;
  void ContributeState(QJsonObject& state) const override;

  // Builds the thumbnails of the folder (the entries in g_folderItems).
  void ShowFolder(const std::string& path);

  std::string m_strFolder;
};
