#pragma once
// The explorer tree: the desktop's namespace with folders and the files that pass the
// frame's filter.

#include <QTreeWidget>
#include <string>

#include "frame/ViewBase.h"

class CLeftView : public QTreeWidget, public CQuorvinViewBase {
  Q_OBJECT
public:
  explicit CLeftView(CQuorvinDoc* pDoc, QWidget* parent = nullptr);
  ~CLeftView() override;

  QWidget* Widget() override { return this; }
  void OnInitialUpdate() override;
  void ContributeState(QJsonObject& state) const override;

  // Path of the selected item; empty for virtual items or no selection.
  std::string GetSelectedPath() const;
  // Selects the item of a path, listing folders on the way. False when not found.
  bool SelectPath(const std::string& path);
  // Re-lists the tree, then re-selects and re-opens the current path.
  void Refresh();

  // File navigation within the selected item's folder.
  QTreeWidgetItem* GetFirstFileItem() const;
  QTreeWidgetItem* GetPrevFileItem() const;
  QTreeWidgetItem* GetNextFileItem() const;
  QTreeWidgetItem* GetLastFileItem() const;
  void SelectFirstFile();
  void SelectPrevFile();
  void SelectNextFile();
  void SelectLastFile();
  // Up: the parent of the selected item.
  bool CanSelectParent() const;
  void SelectParent();

  std::string m_strCurrentPath;
  std::string m_strDesktopDir;
  bool m_bBusy = true;
};
