#pragma once
// What the views, the tree, the dialogs and the conversion may ask of the main window.
// They reach the window through this interface only, never through the main frame itself.

#include <QKeyCombination>
#include <memory>
#include <string>

class QMenu;
class QPoint;
class QStatusBar;
class QTreeWidgetItem;
class QWidget;
class CQuorvinDoc;
class CQuorvinViewBase;

class CFrameServices {
public:
  virtual ~CFrameServices() = default;

  // The window itself, as the owner of dialogs and menus.
  virtual QWidget* FrameWidget() = 0;
  virtual CQuorvinDoc* GetDocument() const = 0;

  // The right-hand view.
  virtual void SwitchView(int kind) = 0;
  virtual CQuorvinViewBase* GetRightView() const = 0;
  virtual void SetActiveView(CQuorvinViewBase* view) = 0;

  // The zoom box: its text, a step for a zoom command (false when nothing changed), a text
  // put in place.
  virtual std::string GetZoomText() const = 0;
  virtual bool StepZoom(int nID) = 0;
  virtual void SelectZoomText(const std::string& text) = 0;

  // The status bar.
  virtual void SetStatusText(int pane, const std::string& text, bool bAppend = false) = 0;
  virtual std::string GetStatusText(int pane) const = 0;
  virtual void SetInfoPanes(const std::string& text1, const std::string& text2) = 0;
  virtual void SetInfoPanesDisabled() = 0;
  virtual QWidget* StatusPane(int pane) const = 0;
  virtual QStatusBar* MessageBar() const = 0;

  // The explorer tree.
  virtual bool ShowPathInTree(const std::string& path) = 0;
  // A path asked for from outside (the command line, a script): when the tree does not list
  // it, the nearest folder it lists is shown and a message says why.
  virtual void ShowPathOrNearestInTree(const std::string& path) = 0;
  virtual std::string GetFilter() const = 0;
  virtual void AdmitInFilter(const std::string& path) = 0;
  virtual void RefreshTree() = 0;
  virtual void FocusTree() = 0;
  virtual void SelectTreeItem(QTreeWidgetItem* item) = 0;
  virtual void ShowTreeContextMenu(QTreeWidgetItem* item, const QPoint& globalPos) = 0;
  // The next or previous file of the folder becomes the tree's selection (the wheel).
  virtual void SelectAdjacentFile(bool bPrevious) = 0;

  // Window modes and the caption.
  virtual bool IsFullScreen() const = 0;
  virtual void ToggleFullScreen(bool bToggle = true) = 0;
  virtual void LeaveFullScreen() = 0;
  virtual bool IsExplorerShown() const = 0;
  virtual void EnableFrame(bool bEnable) = 0;
  // The caption for a folder on show: "Quorvin - <folder>"; a virtual folder (no path)
  // shows the tree's name for it.
  virtual void SetFolderCaption(const std::string& folder) = 0;
  virtual void OnUpdateFrameTitle() = 0;

  // Commands.
  virtual bool ExecuteCommand(int nID) = 0;
  virtual bool IsAccelerator(QKeyCombination key) const = 0;
  // A context menu built from a pop-up of the main menu, by position.
  virtual std::unique_ptr<QMenu> CreatePopupFromMainMenu(int position, QWidget* parent) = 0;

  // The batch conversion's messages, handled on the user-interface thread.
  virtual void OnConvertMessage(int message, long long param, const std::string& text) = 0;
};

// The main window's services; nullptr while there is no main window.
CFrameServices* AfxGetFrameServices();
// The main window offers its services (nullptr when it goes).
void SetFrameServices(CFrameServices* services);
