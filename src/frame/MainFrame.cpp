#include "frame/MainFrame.h"

#include <QAction>
#include <algorithm>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include "app/FileTypes.h"
#include "app/MessageBox.h"
#include "app/FolderItems.h"
#include "app/PathServices.h"
#include "app/QuorvinApp.h"
#include "convert/BatchConversion.h"
#include "frame/CommandRouter.h"
#include "frame/CommandTable.h"
#include "frame/ExplorerSplitter.h"
#include "frame/HelpWindow.h"
#include "frame/OwnerDrawMenu.h"
#include "frame/QuorvinCombo.h"
#include "image/PictureView.h"
#include "media/MediaView.h"
#include "options/OptionSheet.h"
#include "platform/codepage/CodePage.h"
#include "resources/CommandIds.h"
#include "resources/Menus.h"
#include "resources/Strings.h"
#include "text/QuorvinDoc.h"
#include "text/QuorvinView.h"
#include "thumbs/FolderView.h"
#include "tree/LeftView.h"

bool g_bTreeBeforeFullScreen = false;

namespace {

CMainFrame* g_pMainFrame = nullptr;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The application's share of the routing: the rows the application carries out.
class CAppCommandTarget : public CCmdTarget {
public:
  explicit CAppCommandTarget(CMainFrame& frame) : m_frame(frame) {}
  bool HandlesCommand(int nID) const override { return TableHandles(CommandHandler::App, nID); }
  bool OnUpdateCommand(CCmdUI& ui) override { return TableUpdate(CommandHandler::App, m_frame, ui); }
  void OnCommand(int nID) override { TableRun(CommandHandler::App, m_frame, nID); }

private:
  CMainFrame& m_frame;
};

}  // namespace

CMainFrame* AfxGetMainFrame() { return g_pMainFrame; }

QSize ClampWindowSize(int cx, int cy, const QSize& available) {
  const int maxCx = available.width() >= MIN_WINDOW_CX ? available.width() : MIN_WINDOW_CX;
  const int maxCy = available.height() >= MIN_WINDOW_CY ? available.height() : MIN_WINDOW_CY;
  return {std::clamp(cx, MIN_WINDOW_CX, maxCx), std::clamp(cy, MIN_WINDOW_CY, maxCy)};
}

CMainFrame::CMainFrame(CQuorvinDoc* pDoc)
    : m_pDocument(pDoc), m_strFilter(BuildPatternList(0)), m_nFilterCmd(ID_FILTER_ALL_MEDIA) {
  g_pMainFrame = this;
  SetFrameServices(this);
  m_pAppTarget = std::make_unique<CAppCommandTarget>(*this);
  m_pRouter = std::make_unique<CCommandRouter>([this] {
    return std::vector<CCmdTarget*>{GetActiveView(), m_pDocument, this, m_pAppTarget.get()};
  });
  setWindowTitle("Quorvin");
  setAcceptDrops(true);
}

CMainFrame::~CMainFrame() {
  qApp->removeEventFilter(this);
  if (g_pMainFrame == this) g_pMainFrame = nullptr;
  if (AfxGetFrameServices() == this) SetFrameServices(nullptr);
}

bool CMainFrame::Create() {
  CQuorvinApp* app = AfxGetQuorvinApp();
  if (app) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = ClampWindowSize(app->m_nWidth, app->m_nHeight, screen ? screen->availableSize() : QSize());
    // The sane size is the one kept: a damaged value is never written back.
    app->m_nWidth = size.width();
    app->m_nHeight = size.height();
    resize(size);
    m_bToolBarShown = app->m_bShowToolBar;
    m_bStatusBarShown = app->m_bShowStatusBar;
  }

  CreateBars();
  CreateMenu();
  CreateStatusBar();

  m_wndSplitter = new CExplorerSplitter(this);
  m_pLeftView = new CLeftView(m_pDocument, m_wndSplitter);
  auto* folder = new CFolderView(m_pDocument, m_wndSplitter);
  m_wndSplitter->addWidget(m_pLeftView);
  m_wndSplitter->addWidget(folder);
  m_wndSplitter->setStretchFactor(0, 0);
  m_wndSplitter->setStretchFactor(1, 1);
  m_wndSplitter->setSizes({260, std::max(width() - 260, 100)});
  setCentralWidget(m_wndSplitter);
  m_pRightView = folder;
  m_pRightWidget = folder;
  m_nViewKind = VIEW_FOLDER;
  SetActiveView(folder);

  qApp->installEventFilter(this);
  m_pLeftView->OnInitialUpdate();
  UpdateBarsForKind(m_nViewKind);

  // Tool-bar buttons follow the enable rules as the state changes.
  auto* idle = new QTimer(this);
  idle->setInterval(150);
  connect(idle, &QTimer::timeout, this, &CMainFrame::UpdateCommandStates);
  idle->start();
  m_bCreated = true;
  return true;
}

// ---------------------------------------------------------------- bars, menu, status

void CMainFrame::CreateBars() {
  // One action per command: menus, tool bars and context menus share them.
  for (int id : AllCommandIds()) {
    auto* a = new QAction(this);
    a->setData(id);
    const CommandDef* row = FindCommand(id);
    const int stringId = row ? row->stringId : 0;
    const std::string tip = stringId ? CommandToolTip(stringId) : std::string();
    const std::string prompt = stringId ? CommandPrompt(stringId) : std::string();
    if (!tip.empty()) a->setToolTip(Q(tip));
    a->setStatusTip(prompt.empty() ? QString(" ") : Q(prompt));
    connect(a, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    m_actions[id] = a;
  }

  // Accelerators: always live (also in full screen, with the menu bar out of sight); the
  // routing refuses a disabled command.
  for (const AcceleratorDef& acc : AcceleratorTable()) {
    auto* sc = new QShortcut(QKeySequence(acc.keys), this);
    sc->setContext(Qt::WindowShortcut);
    const int id = acc.id;
    connect(sc, &QShortcut::activated, this, [this, id] { ExecuteCommand(id); });
  }

  QToolBar** bars[4] = {&m_wndFileBar, &m_wndNavBar, &m_wndZoomBar, &m_wndRotateBar};
  const auto& defs = ToolBarResources();
  for (size_t b = 0; b < defs.size(); ++b) {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QString("toolbar%1").arg(b));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(22, 20));
    bar->setContentsMargins(5, 5, 5, 5);
    for (int id : defs[b].buttons) {
      if (id == ID_ZOOM_COMBO) {
        m_wndZoomCombo = new CQuorvinCombo(bar);
        m_wndZoomCombo->FillList(ZOOM_LIST);
        m_wndZoomCombo->SelectText("100%");
        bar->addWidget(m_wndZoomCombo);
      } else if (id == 0) {
        bar->addSeparator();
      } else {
        QAction* a = m_actions[id];
        bar->addAction(a);
        if (QWidget* w = bar->widgetForAction(a)) {
          w->setObjectName(QString("button%1").arg(id));
          // Screen readers say the tool tip without its key and read the prompt as the description.
          QString name = a->toolTip();
          if (const qsizetype keys = name.indexOf('('); keys > 0) name.truncate(keys);
          w->setAccessibleName(name.trimmed());
          w->setAccessibleDescription(a->statusTip().trimmed());
        }
      }
    }
    if (auto* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button"))
      SetAccessibleTexts(more, IDS_ACC_TOOLBAR_MORE, IDS_ACC_TOOLBAR_MORE_DESC);
    SetToolBarImages(bar, defs[b].bitmap, false);
    SetToolBarImages(bar, defs[b].hotBitmap, true);
    *bars[b] = bar;
    addToolBar(Qt::TopToolBarArea, bar);
  }

  // The filter button's drop-down arrow opens the filter menu; the button itself refreshes.
  if (auto* filterButton = qobject_cast<QToolButton*>(m_wndFileBar->widgetForAction(m_actions[ID_FILTER]))) {
    auto* menu = new QMenu(filterButton);
    for (const MenuItemDef& item : FilterMenuResource()) {
      QAction* a = m_actions[item.id];
      a->setText(Q(item.text));
      menu->addAction(a);
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
      UpdateCommandStates();
      PrepareOwnerDraw(menu);
    });
    filterButton->setMenu(menu);
    filterButton->setPopupMode(QToolButton::MenuButtonPopup);
  }
  m_actions[ID_VIEW_EXPLORER]->setCheckable(true);
  m_actions[ID_VIEW_EXPLORER]->setChecked(m_bExplorer);
}

static void BuildMenu(QMenu* menu, const std::vector<MenuItemDef>& items, const std::map<int, QAction*>& actions,
                      CMainFrame* frame, std::vector<QMenu*>& popups) {
  for (const MenuItemDef& item : items) {
    switch (item.kind) {
      case MenuItemDef::Separator: menu->addSeparator(); break;
      case MenuItemDef::Popup: {
        QMenu* sub = menu->addMenu(QString::fromStdString(item.text));
        popups.push_back(sub);
        BuildMenu(sub, item.children, actions, frame, popups);
        break;
      }
      case MenuItemDef::Command: {
        const auto it = actions.find(item.id);
        if (it == actions.end()) break;
        QAction* a = it->second;
        if (a->text().isEmpty()) a->setText(QString::fromStdString(item.text));
        menu->addAction(a);
        break;
      }
    }
  }
}

void CMainFrame::CreateMenu() {
  std::vector<QMenu*> popups;
  m_pFullScreenMenu = new QMenu(this);
  m_pFullScreenMenu->setObjectName("fullScreenMenu");
  for (const MenuItemDef& top : MainMenuResource()) {
    QMenu* menu = menuBar()->addMenu(Q(top.text));
    popups.push_back(menu);
    BuildMenu(menu, top.children, m_actions, this, popups);
    // In full screen the menu bar is out of sight: its mnemonic opens the menu as a pop-up.
    m_pFullScreenMenu->addMenu(menu);
    const QKeySequence mnemonic = QKeySequence::mnemonic(Q(top.text));
    if (!mnemonic.isEmpty()) {
      auto* sc = new QShortcut(mnemonic, this);
      sc->setEnabled(false);
      connect(sc, &QShortcut::activated, this, [this, menu] { PopupFullScreenMenu(menu); });
      m_fullScreenKeys.push_back(sc);
    }
  }
  // F10 opens all the menus, one pop-up holding them.
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
  f10->setEnabled(false);
  connect(f10, &QShortcut::activated, this, [this] { PopupFullScreenMenu(m_pFullScreenMenu); });
  m_fullScreenKeys.push_back(f10);
  connect(m_pFullScreenMenu, &QMenu::aboutToShow, this, [this] { PrepareOwnerDraw(m_pFullScreenMenu); });
  for (QMenu* m : popups) {
    connect(m, &QMenu::aboutToShow, this, [this, m] {
      if (m->actions().contains(m_actions[ID_APP_EXIT])) RebuildRecentFiles(m);
      UpdateCommandStates();
      PrepareOwnerDraw(m);
    });
  }
}

void CMainFrame::PopupFullScreenMenu(QMenu* menu) {
  if (!m_bFullScreen || !menu) return;
  UpdateCommandStates();
  menu->popup(mapToGlobal(QPoint(0, 0)));
}

void CMainFrame::RebuildRecentFiles(QMenu* menu) {
  // Replace the entries between the print group and Exit with the current list.
  for (QAction* a : menu->actions())
    if (a->property("mru").isValid()) {
      menu->removeAction(a);
      a->deleteLater();
    }
  CQuorvinApp* app = AfxGetQuorvinApp();
  QAction* placeholder = Action(ID_FILE_MRU_FIRST);
  if (!placeholder) return;
  const bool empty = !app || app->m_recentFiles.IsEmpty();
  placeholder->setVisible(empty);
  if (empty) return;
  const auto& files = app->m_recentFiles.Files();
  for (size_t i = 0; i < files.size(); ++i) {
    const QString text = QString("&%1 %2").arg(i + 1).arg(CodePage::PathToQString(CRecentFileList::DisplayName(files[i])));
    auto* a = new QAction(text, menu);
    a->setProperty("mru", static_cast<int>(i));
    a->setStatusTip(Q(CommandPrompt(ID_FILE_MRU_FIRST)));
    const int id = ID_FILE_MRU_FIRST + static_cast<int>(i);
    connect(a, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    menu->insertAction(placeholder, a);
  }
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(true);
  for (int i = 0; i < 3; ++i) {
    auto* pane = new QLabel(Q(LoadResString(ID_IDLE_MESSAGE)), bar);
    pane->setObjectName(QString("pane%1").arg(i));
    pane->setFrameShape(QFrame::Panel);
    pane->setFrameShadow(QFrame::Sunken);
    pane->setTextFormat(Qt::PlainText);
    m_wndPanes[i] = pane;
    if (i == 0) {
      pane->setMinimumWidth(1);
      pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      bar->addWidget(pane, 1);
    } else {
      pane->setFixedWidth(100);
      bar->addPermanentWidget(pane);
    }
  }
}

QWidget* CMainFrame::StatusPane(int pane) const { return pane >= 0 && pane < 3 ? m_wndPanes[pane] : nullptr; }
QStatusBar* CMainFrame::MessageBar() const { return const_cast<CMainFrame*>(this)->statusBar(); }

void CMainFrame::SetStatusText(int pane, const std::string& text, bool bAppend) {
  if (pane < 0 || pane > 2 || !m_wndPanes[pane]) return;
  QLabel* label = m_wndPanes[pane];
  const QString t = CodePage::ToQString(text);
  if (bAppend) {
    if (label->text().contains(t)) return;
    label->setText(label->text() + t);
  } else {
    label->setText(t);
  }
  label->repaint();
}

std::string CMainFrame::GetStatusText(int pane) const {
  if (pane < 0 || pane > 2 || !m_wndPanes[pane]) return {};
  return CodePage::FromQString(m_wndPanes[pane]->text());
}

static void SetPaneLook(QLabel* pane, bool bNormal) {
  pane->setEnabled(bNormal);
  pane->setFrameShape(bNormal ? QFrame::Panel : QFrame::NoFrame);
  pane->setFrameShadow(QFrame::Sunken);
}

void CMainFrame::SetInfoPanes(const std::string& text1, const std::string& text2) {
  for (int i = 1; i <= 2; ++i) {
    m_wndPanes[i]->setFixedWidth(i == 1 ? 120 : 80);
    SetPaneLook(m_wndPanes[i], true);
  }
  SetStatusText(1, text1);
  SetStatusText(2, text2);
}

void CMainFrame::SetInfoPanesDisabled() {
  SetInfoPanes("", "");
  for (int i = 1; i <= 2; ++i) SetPaneLook(m_wndPanes[i], false);
}

QToolBar* CMainFrame::ToolBar(int band) const {
  switch (band) {
    case 0: return m_wndFileBar;
    case 1: return m_wndNavBar;
    case 2: return m_wndZoomBar;
    case 3: return m_wndRotateBar;
    default: return nullptr;
  }
}

QAction* CMainFrame::Action(int nID) const {
  const auto it = m_actions.find(nID);
  return it == m_actions.end() ? nullptr : it->second;
}

std::unique_ptr<QMenu> CMainFrame::CreatePopupFromMainMenu(int position, QWidget* parent) {
  const auto& menu = MainMenuResource();
  if (position < 0 || position >= static_cast<int>(menu.size())) return nullptr;
  auto popup = std::make_unique<QMenu>(parent);
  std::vector<QMenu*> popups{popup.get()};
  BuildMenu(popup.get(), menu[static_cast<size_t>(position)].children, m_actions, this, popups);
  UpdateCommandStates();
  for (QMenu* m : popups) PrepareOwnerDraw(m);
  return popup;
}

// ---------------------------------------------------------------- views

CQuorvinViewBase* CMainFrame::GetRightView() const { return m_pRightWidget ? m_pRightView : nullptr; }
CLeftView* CMainFrame::GetLeftView() const { return m_pLeftView; }

void CMainFrame::SwitchView(int kind) {
  if (CQuorvinApp* app = AfxGetQuorvinApp()) app->DestroySplash();

  // Nothing of the previous item stays in the info panes or in the zoom box: the view that
  // takes over fills them in anew.
  if (kind != m_nViewKind || kind == VIEW_FOLDER) {
    SetStatusText(1, "");
    SetStatusText(2, "");
    if (m_wndZoomCombo) m_wndZoomCombo->SettleZoomText();
  }

  if (kind != m_nViewKind) {
    m_nViewKind = kind;
    CQuorvinViewBase* view = nullptr;
    QWidget* widget = nullptr;
    switch (kind) {
      case VIEW_FOLDER: {
        auto* v = new CFolderView(m_pDocument);
        view = v;
        widget = v;
        break;
      }
      case VIEW_TEXT: {
        auto* v = new CQuorvinView(m_pDocument);
        view = v;
        widget = v;
        break;
      }
      case VIEW_IMAGE: {
        auto* v = new CPictureView(m_pDocument);
        view = v;
        widget = v;
        break;
      }
      case VIEW_MEDIA: {
        auto* v = new CMediaView(m_pDocument);
        view = v;
        widget = v;
        break;
      }
      default: break;
    }
    if (m_pRightView && m_pRightWidget) m_pRightView->OnViewClosing();
    if (m_pActiveView == m_pRightView) m_pActiveView = nullptr;
    m_pRightView = nullptr;
    if (widget) {
      m_wndSplitter->ReplaceRight(widget);
      m_pRightView = view;
      m_pRightWidget = widget;
      widget->show();
      view->OnInitialUpdate();
      SetActiveView(view);
      if (!m_pLeftView || !m_pLeftView->hasFocus()) widget->setFocus();
    }
  }

  // Hand the view its item. A text or a folder is never shown in full screen.
  if (m_nViewKind == VIEW_FOLDER) LeaveFullScreen();
  // The folder view shows the item selected now: a virtual folder has no path, even though
  // the last path selected is kept for the next refresh.
  if (CQuorvinViewBase* right = GetRightView())
    right->OnShow(m_pLeftView && m_nViewKind == VIEW_FOLDER ? m_pLeftView->GetItemPath(m_pLeftView->currentItem())
                                                            : std::string());
  if (m_nViewKind == VIEW_TEXT) LeaveFullScreen();
  UpdateBarsForKind(m_nViewKind);
}

void CMainFrame::UpdateBarsForKind(int kind) {
  if (!m_wndZoomBar || kind < VIEW_FOLDER || kind > VIEW_MEDIA) return;
  m_wndZoomBar->setProperty("wanted", kind == VIEW_IMAGE || kind == VIEW_MEDIA);
  m_wndRotateBar->setProperty("wanted", kind == VIEW_IMAGE);
  ApplyBarVisibility();
}

void CMainFrame::ApplyBarVisibility() {
  if (!m_wndFileBar) return;
  // Full screen shows the view alone; the user's choice comes back when it ends.
  const bool bars = m_bToolBarShown && !m_bFullScreen;
  m_wndFileBar->setVisible(bars);
  m_wndNavBar->setVisible(bars);
  m_wndZoomBar->setVisible(bars && m_wndZoomBar->property("wanted").toBool());
  m_wndRotateBar->setVisible(bars && m_wndRotateBar->property("wanted").toBool());
  statusBar()->setVisible(m_bStatusBarShown && !m_bFullScreen);
}

void CMainFrame::ShowToolBars(bool bShow) {
  m_bToolBarShown = bShow;
  if (CQuorvinApp* app = AfxGetQuorvinApp()) app->m_bShowToolBar = bShow;
  ApplyBarVisibility();
}

void CMainFrame::ShowStatusBar(bool bShow) {
  m_bStatusBarShown = bShow;
  if (CQuorvinApp* app = AfxGetQuorvinApp()) app->m_bShowStatusBar = bShow;
  ApplyBarVisibility();
}

QMenu* CMainFrame::createPopupMenu() {
  // The bars are shown and hidden through the View menu only, so its check marks stay true.
  return nullptr;
}

CQuorvinViewBase* CMainFrame::GetActiveView() const {
  if (m_pActiveView && m_pActiveView == m_pRightView) return GetRightView();
  return m_pActiveView == m_pLeftView ? m_pActiveView : nullptr;
}

void CMainFrame::SetActiveView(CQuorvinViewBase* view) {
  if (view == m_pActiveView) return;
  CQuorvinViewBase* previous = GetActiveView();
  m_pActiveView = view;
  if (previous) previous->OnActivateView(false);
  if (view) view->OnActivateView(true);
}

void CMainFrame::RedrawRightView(int kind) {
  CQuorvinViewBase* right = GetRightView();
  if (kind == VIEW_TEXT) {
    // The text view keeps its layout; the tree is refreshed instead.
    if (m_pLeftView) m_pLeftView->Refresh();
  } else if (right && kind >= VIEW_FOLDER && kind <= VIEW_MEDIA) {
    right->Relayout();
  }
}

bool CMainFrame::StepZoom(int nID) { return m_wndZoomCombo && m_wndZoomCombo->StepZoom(nID); }

void CMainFrame::SelectZoomText(const std::string& text) {
  if (m_wndZoomCombo) m_wndZoomCombo->SelectText(text);
}

std::string CMainFrame::GetZoomText() const {
  if (!m_wndZoomCombo) return "100%";
  return m_wndZoomCombo->Text();
}

// ---------------------------------------------------------------- tree services

bool CMainFrame::ShowPathInTree(const std::string& path) {
  if (!m_pLeftView) return false;
  // Compared with the item selected now: the last path selected outlives a virtual folder
  // or a filter that hid it.
  if (m_pLeftView->GetItemPath(m_pLeftView->currentItem()) != path) return m_pLeftView->SelectPath(path);
  return true;
}

void CMainFrame::ShowPathOrNearestInTree(const std::string& path) {
  if (!m_pLeftView || ShowPathInTree(path)) return;
  // A kind the filter in force leaves out: the filter widens to show it.
  if (GetFileKind(path) != 0 && !FilterAdmits(m_strFilter, path)) {
    AdmitInFilter(path);
    if (ShowPathInTree(path)) return;
  }
  // Not listed: a kind the tree does not show, or a place outside every root.
  std::string folder = path;
  do {
    folder = GetFolderOfPath(folder);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  } while (folder.size() > 1 && !ShowPathInTree(folder));
  const bool shown = folder.size() > 1 || ShowPathInTree(folder);
  const bool ja = ResourceLanguageIsJapanese();
  const QString text = shown ? LoadResQString(IDS_PATH_NOT_LISTED_FOLDER, ja)
                                   .arg(CodePage::ToQString(path), CodePage::ToQString(folder))
                             : LoadResQString(IDS_PATH_NOT_LISTED, ja).arg(CodePage::ToQString(path));
  AfxMessageBox(text, QMessageBox::Information);
}

void CMainFrame::RefreshTree() {
  if (m_pLeftView) m_pLeftView->Refresh();
}

void CMainFrame::FocusTree() {
  if (m_pLeftView) m_pLeftView->setFocus(Qt::TabFocusReason);
}

void CMainFrame::SelectTreeItem(QTreeWidgetItem* item) {
  if (m_pLeftView && item && m_bExplorer) m_pLeftView->setCurrentItem(item);
}

void CMainFrame::ShowTreeContextMenu(QTreeWidgetItem* item, const QPoint& globalPos) {
  if (m_pLeftView && item) m_pLeftView->ShowContextMenu(item, globalPos);
}

void CMainFrame::SelectAdjacentFile(bool bPrevious) {
  if (!m_pLeftView) return;
  if (bPrevious) m_pLeftView->SelectPrevFile();
  else m_pLeftView->SelectNextFile();
}

void CMainFrame::AdmitInFilter(const std::string& path) {
  if (!FilterAdmits(m_strFilter, path)) OnFilterCommand(ID_FILTER_ALL_MEDIA);
}

void CMainFrame::OnFilterCommand(int nID) {
  m_nFilterCmd = nID;
  switch (nID) {
    case ID_FILTER_ALL_MEDIA: m_strFilter = BuildPatternList(0); break;
    case ID_FILTER_IMAGE: m_strFilter = BuildPatternList(FT_IMAGE); break;
    case ID_FILTER_TEXT: m_strFilter = BuildPatternList(FT_TEXT); break;
    case ID_FILTER_MOVIE: m_strFilter = MoviePatternList(); break;
    case ID_FILTER_ALL_FILES: m_strFilter = ALL_FILES_PATTERN; break;
    default: return;
  }
  if (m_pLeftView) m_pLeftView->Refresh();
  SwitchView(m_nViewKind);
}

// ---------------------------------------------------------------- window modes

void CMainFrame::ToggleExplorer() {
  if (m_bExplorer) {
    m_actions[ID_VIEW_EXPLORER]->setChecked(false);
    m_wndSplitter->ShowLeft(false);
    if (QWidget* right = m_wndSplitter->Right()) right->setFocus();
    m_bExplorer = false;
  } else {
    m_actions[ID_VIEW_EXPLORER]->setChecked(true);
    m_wndSplitter->ShowLeft(true);
    m_bExplorer = true;
  }
}

void CMainFrame::ToggleFullScreen(bool bToggle) {
  if (!bToggle && !m_bFullScreen) return;
  if (!m_bFullScreen) {
    g_bTreeBeforeFullScreen = m_actions[ID_VIEW_EXPLORER]->isChecked();
    if (g_bTreeBeforeFullScreen) ToggleExplorer();
    m_bFullScreen = true;
    ApplyBarVisibility();
    menuBar()->hide();
    for (QShortcut* sc : m_fullScreenKeys) sc->setEnabled(true);
    m_bPrevMaximized = isMaximized();
    m_wpPrev = m_bPrevMaximized ? normalGeometry() : geometry();
    QScreen* screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    m_rcFullScreen = screen ? screen->geometry() : geometry();
    m_bFullScreen = true;
    if (QWidget* right = m_wndSplitter->Right()) right->setFocus();
    showFullScreen();
    m_rcFullScreen = geometry().isValid() ? QRect(m_rcFullScreen) : m_rcFullScreen;
  } else {
    if (g_bTreeBeforeFullScreen) ToggleExplorer();
    m_bFullScreen = false;
    for (QShortcut* sc : m_fullScreenKeys) sc->setEnabled(false);
    menuBar()->show();
    ApplyBarVisibility();
    if (m_bPrevMaximized) showMaximized();
    else {
      showNormal();
      if (m_wpPrev.isValid()) setGeometry(m_wpPrev);
    }
  }
  TrackNormalSize();
}

void CMainFrame::ToggleTopMost() {
  m_bTopMost = !m_bTopMost;
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, m_bTopMost);
  if (visible) show();
}

void CMainFrame::TrackNormalSize() {
  CQuorvinApp* app = AfxGetQuorvinApp();
  if (!app || !m_bCreated || app->m_bKeepStoredSize) return;
  QSize size;
  if (m_bFullScreen) size = m_rcFullScreen.size();
  else if (isMaximized() || isFullScreen()) size = normalGeometry().size();
  else size = this->size();
  if (size.isValid() && !size.isEmpty()) {
    app->m_nWidth = size.width();
    app->m_nHeight = size.height();
  }
}

void CMainFrame::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  TrackNormalSize();
}

void CMainFrame::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange) TrackNormalSize();
}

// ---------------------------------------------------------------- commands

CCmdUI CMainFrame::QueryCommand(int nID) { return m_pRouter->Query(nID); }

bool CMainFrame::IsAccelerator(QKeyCombination key) const {
  const QKeySequence pressed(key);
  for (const AcceleratorDef& acc : AcceleratorTable())
    if (QKeySequence(acc.keys, QKeySequence::PortableText) == pressed) return true;
  return false;
}

bool CMainFrame::ExecuteCommand(int nID) {
  // A disabled frame (a folder building its thumbnails) takes no command.
  if (!isEnabled()) {
    m_pRouter->Refuse(nID);
    return false;
  }
  const bool ran = m_pRouter->Execute(nID);
  UpdateCommandStates();
  return ran;
}

void CMainFrame::UpdateCommandStates() {
  for (auto& [id, action] : m_actions) {
    const CCmdUI ui = m_pRouter->Query(id);
    action->setEnabled(ui.bEnabled);
    if (ui.bChecked != action->isChecked() || action->isCheckable()) {
      action->setCheckable(ui.bChecked || action->isCheckable());
      action->setChecked(ui.bChecked);
    }
  }
}

bool CMainFrame::HandlesCommand(int nID) const { return TableHandles(CommandHandler::Frame, nID); }

bool CMainFrame::OnUpdateCommand(CCmdUI& ui) { return TableUpdate(CommandHandler::Frame, *this, ui); }

void CMainFrame::OnCommand(int nID) { TableRun(CommandHandler::Frame, *this, nID); }

void CMainFrame::OnNextPane() {
  QWidget* right = m_wndSplitter->Right();
  if (m_pLeftView && m_pLeftView->hasFocus() && right) right->setFocus();
  else if (m_pLeftView && m_bExplorer) m_pLeftView->setFocus();
}

void CMainFrame::ShowOptions() { ShowOptionsSheet(this); }
void CMainFrame::StartConvert() { StartFormatConvert(this); }

void CMainFrame::ShowHelp() { CHelpWindow::Show(this); }

void CMainFrame::OnUpdateFrameTitle() {
  const std::string title = m_pDocument ? m_pDocument->GetTitle() : std::string();
  setWindowTitle(title.empty() ? QString("Quorvin") : "Quorvin - " + CodePage::ToQString(title));
}

void CMainFrame::SetFolderCaption(const std::string& folder) {
  QString name = CodePage::ToQString(folder);
  if (name.isEmpty() && m_pLeftView && m_pLeftView->currentItem()) name = m_pLeftView->currentItem()->text(0);
  setWindowTitle(name.isEmpty() ? QString("Quorvin") : "Quorvin - " + name);
}

void CMainFrame::EnableFrame(bool bEnable) {
  // Disabling the window takes the keyboard focus away; it comes back where it was.
  if (!bEnable && isEnabled()) m_pFocusBeforeDisable = QApplication::focusWidget();
  setEnabled(bEnable);
  if (bEnable && m_pFocusBeforeDisable && m_pFocusBeforeDisable->isVisible()) {
    m_pFocusBeforeDisable->setFocus();
    m_pFocusBeforeDisable = nullptr;
  }
}


// ---------------------------------------------------------------- events

void CMainFrame::closeEvent(QCloseEvent* e) {
  CQuorvinApp* app = AfxGetQuorvinApp();
  if (app && app->m_nPumpDepth > 0) {
    // A folder is being built: quit once the build loop has unwound.
    app->m_bQuitPending = true;
    e->ignore();
    return;
  }
  TrackNormalSize();
  e->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* e) {
  OpenDroppedFiles(e->mimeData());
  e->acceptProposedAction();
}

void CMainFrame::OpenDroppedFiles(const QMimeData* data) {
  if (!data) return;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) OpenDocumentFile(QFile::encodeName(url.toLocalFile()).toStdString());
}

bool CMainFrame::OpenDocumentFile(const std::string& path) { return m_pDocument && m_pDocument->OnOpenDocument(path); }

void CMainFrame::OnFileOpen() {
  const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), "All files (*)");
  if (!file.isEmpty()) OpenDocumentFile(QFile::encodeName(file).toStdString());
}

void CMainFrame::OpenRecentFile(size_t index) {
  CQuorvinApp* app = AfxGetQuorvinApp();
  if (!app || index >= app->m_recentFiles.Files().size()) return;
  // A copy: opening the file reorders the list.
  const std::string path = app->m_recentFiles.Files()[index];
  // An entry that cannot be opened (its message has been shown) leaves the list, and so
  // the stored list too.
  if (!OpenDocumentFile(path)) app->m_recentFiles.RemovePath(path);
}

bool CMainFrame::RouteWheel(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::Wheel || !isEnabled() || QApplication::activeModalWidget()) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->window() != this) return false;
  auto* wheel = static_cast<QWheelEvent*>(e);
  const QPoint global = wheel->globalPosition().toPoint();
  QWidget* targets[2] = {m_pLeftView, m_wndSplitter ? m_wndSplitter->Right() : nullptr};
  for (QWidget* pane : targets) {
    if (!pane || !pane->isVisible() || pane->width() <= 1) continue;
    const QRect r(pane->mapToGlobal(QPoint(0, 0)), pane->size());
    if (!r.contains(global)) continue;
    if (pane == w || pane->isAncestorOf(w)) return false;  // already on its way there
    QWidget* receiver = pane;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(pane)) receiver = area->viewport();
    QWheelEvent copy(receiver->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                     wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                     wheel->phase(), wheel->inverted());
    QApplication::sendEvent(receiver, &copy);
    return true;
  }
  return false;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Wheel) return RouteWheel(watched, e);
  if (e->type() == QEvent::MouseButtonPress && m_pRightWidget) {
    // A click into the right pane makes its view the active one.
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && (w == m_pRightWidget || m_pRightWidget->isAncestorOf(w))) SetActiveView(GetRightView());
  }
  if (e->type() == QEvent::StatusTip && watched != this) {
    auto* tip = static_cast<QStatusTipEvent*>(e);
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->window() == this) {
      // Menu prompts go to pane 0; leaving an item brings back the idle text.
      SetStatusText(0, tip->tip().isEmpty() ? LoadResString(ID_IDLE_MESSAGE) : CodePage::FromQString(tip->tip()));
      return true;
    }
    if (qobject_cast<QMenu*>(watched)) {
      SetStatusText(0, tip->tip().isEmpty() ? LoadResString(ID_IDLE_MESSAGE) : CodePage::FromQString(tip->tip()));
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, e);
}
