#pragma once
// The main window: explorer tree on the left, the current view on the right, four tool
// bars, the menu and a three-pane status bar. It owns the command set and its routing.

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandTarget.h"
#include "frame/FrameServices.h"

class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QToolBar;
class QToolButton;
class QShortcut;
class CExplorerSplitter;
class CLeftView;
class CQuorvinDoc;
class CQuorvinViewBase;
class CQuorvinCombo;
class CCommandRouter;
class CFileProgress;

extern bool g_bTreeBeforeFullScreen;

inline constexpr int MIN_WINDOW_CX = 320;
inline constexpr int MIN_WINDOW_CY = 240;
// A stored window size made to fit: at least the minimum, at most the screen's available
// area (a damaged or foreign value cannot make the window unusable).
QSize ClampWindowSize(int cx, int cy, const QSize& available);

class CMainFrame : public QMainWindow, public CCmdTarget, public CFrameServices {
  Q_OBJECT
public:
  explicit CMainFrame(CQuorvinDoc* pDoc);
  ~CMainFrame() override;

  // Builds the client area, bars, menu and status bar. False when any step failed.
  bool Create();

  // View switching.
  void SwitchView(int kind) override;
  CQuorvinViewBase* GetRightView() const override;
  CLeftView* GetLeftView() const;
  void RedrawRightView(int kind);
  std::string GetZoomText() const override;
  void UpdateBarsForKind(int kind);
  int ViewKind() const { return m_nViewKind; }

  // Status bar.
  void SetStatusText(int pane, const std::string& text, bool bAppend = false) override;
  std::string GetStatusText(int pane) const override;
  // Panes 1 and 2 get widths 120 and 80, the texts and their normal (sunken) look.
  void SetInfoPanes(const std::string& text1, const std::string& text2) override;
  // Panes 1 and 2 at widths 120 and 80, blank, without border and disabled.
  void SetInfoPanesDisabled() override;
  QWidget* StatusPane(int pane) const override;
  QStatusBar* MessageBar() const override;

  // Tree services.
  bool ShowPathInTree(const std::string& path) override;
  void ShowPathOrNearestInTree(const std::string& path) override;
  std::string GetFilter() const override { return m_strFilter; }
  void AdmitInFilter(const std::string& path) override;
  void RefreshTree() override;
  void FocusTree() override;
  void SelectTreeItem(QTreeWidgetItem* item) override;
  void ShowTreeContextMenu(QTreeWidgetItem* item, const QPoint& globalPos) override;
  void SelectAdjacentFile(bool bPrevious) override;

  // Window modes.
  void ToggleExplorer();
  void ToggleFullScreen(bool bToggle = true) override;
  void LeaveFullScreen() override { ToggleFullScreen(false); }
  void ToggleTopMost();
  bool IsFullScreen() const override { return m_bFullScreen; }
  bool IsExplorerShown() const override { return m_bExplorer; }
  bool IsTopMost() const { return m_bTopMost; }

  // The bars as the user wants them: the tool bars (the zoom and rotate bars also follow
  // the view kind) and the status bar. Full screen hides them without changing the wish.
  bool IsToolBarShown() const { return m_bToolBarShown; }
  bool IsStatusBarShown() const { return m_bStatusBarShown; }
  void ShowToolBars(bool bShow);
  void ShowStatusBar(bool bShow);

  // The view commands go to first, whatever widget has the keyboard focus: the right view
  // once something was opened in it or it was clicked.
  CQuorvinViewBase* GetActiveView() const;
  void SetActiveView(CQuorvinViewBase* view) override;

  // Commands.
  CCommandRouter* Router() const { return m_pRouter.get(); }
  // True when the key is one of the accelerators.
  bool IsAccelerator(QKeyCombination key) const override;
  // Runs a command through the routing; false when it was disabled (and not run).
  bool ExecuteCommand(int nID) override;
  CCmdUI QueryCommand(int nID);
  QAction* Action(int nID) const;
  // A context menu built from a pop-up of the main menu, by position.
  std::unique_ptr<QMenu> CreatePopupFromMainMenu(int position, QWidget* parent) override;
  int FilterCmd() const { return m_nFilterCmd; }
  CQuorvinCombo* ZoomCombo() const { return m_wndZoomCombo; }
  bool StepZoom(int nID) override;
  void SelectZoomText(const std::string& text) override;
  QWidget* FrameWidget() override { return this; }
  void SetFolderCaption(const std::string& folder) override;
  QToolBar* ToolBar(int band) const;

  bool HandlesCommand(int nID) const override;
  void OnCommand(int nID) override;
  bool OnUpdateCommand(CCmdUI& ui) override;

  // Handlers of the frame's own commands.
  void OnFilterCommand(int nID);
  void OnNextPane();
  void ShowHelp();
  void ShowOptions();
  void StartConvert();
  // The file Move to Trash takes: the one on show, or the folder view's hot file; empty when
  // there is none (a folder, a virtual item, nothing hot).
  std::string TrashTarget() const;
  // Asks, moves the target to the trash and shows the next file (or its folder when it was
  // the last); a failure says why and changes nothing.
  void MoveToTrash();

  CQuorvinDoc* GetDocument() const override { return m_pDocument; }
  // The caption: "Quorvin - <document title>", or "Quorvin" for an untitled document.
  void OnUpdateFrameTitle() override;

  // The frame is disabled while a folder builds its thumbnails.
  void EnableFrame(bool bEnable) override;

  // Opens a file through the document, as File -> Open does.
  bool OpenDocumentFile(const std::string& path);
  void OnFileOpen();
  void OpenRecentFile(size_t index);

  // Files dropped on the window open through the document, one after the other.
  void OpenDroppedFiles(const QMimeData* data);

  // The conversion worker's private messages, handled on this thread.
  void OnConvertMessage(int message, long long param, const std::string& text) override;

protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  QMenu* createPopupMenu() override;

private:
  friend class CMainFrameTestAccess;
  void CreateBars();
  void CreateMenu();
  void CreateStatusBar();
  void UpdateCommandStates();
  void RebuildRecentFiles(QMenu* menu);
  void ApplyBarVisibility();
  void PopupFullScreenMenu(QMenu* menu);
  void TrackNormalSize();
  bool RouteWheel(QObject* watched, QEvent* e);

public:
  // Members named as the program's design has them.
  CQuorvinDoc* m_pDocument;
  bool m_bFullScreen = false;
  std::string m_strFilter;
  bool m_bExplorer = true;
  int m_nViewKind = 0;
  bool m_bTopMost = false;
  QRect m_wpPrev;        // normal geometry before full screen
  bool m_bPrevMaximized = false;
  QRect m_rcFullScreen;  // window rectangle in full screen
  int m_nFilterCmd;
  CFileProgress* m_pProgressDlg = nullptr;

  CExplorerSplitter* m_wndSplitter = nullptr;
  CQuorvinCombo* m_wndZoomCombo = nullptr;
  QToolBar* m_wndFileBar = nullptr;
  QToolBar* m_wndNavBar = nullptr;
  QToolBar* m_wndZoomBar = nullptr;
  QToolBar* m_wndRotateBar = nullptr;
  QLabel* m_wndPanes[3] = {nullptr, nullptr, nullptr};

private:
  std::unique_ptr<CCommandRouter> m_pRouter;
  std::unique_ptr<CCmdTarget> m_pAppTarget;
  CQuorvinViewBase* m_pActiveView = nullptr;
  QMenu* m_pFullScreenMenu = nullptr;
  std::vector<QShortcut*> m_fullScreenKeys;
  bool m_bToolBarShown = true;
  bool m_bStatusBarShown = true;
  std::map<int, QAction*> m_actions;
  QPointer<QWidget> m_pRightWidget;
  QPointer<QWidget> m_pFocusBeforeDisable;
  CQuorvinViewBase* m_pRightView = nullptr;
  CLeftView* m_pLeftView = nullptr;
  bool m_bCreated = false;
};

CMainFrame* AfxGetMainFrame();
