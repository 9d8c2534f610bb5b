#include "frame/CommandTable.h"

#include <algorithm>
#include <map>

#include "app/FileTypes.h"
#include "app/QuorvinApp.h"
#include "frame/MainFrame.h"
#include "frame/MenuStyleRules.h"
#include "resources/CommandIds.h"
#include "text/QuorvinDoc.h"
#include "text/QuorvinView.h"
#include "tree/LeftView.h"

namespace {

// ---------------------------------------------------------------- enable rules

bool HasPath(CMainFrame& f) { return f.GetDocument() && !f.GetDocument()->GetPathName().empty(); }
bool ImageShown(CMainFrame& f) { return f.ViewKind() == VIEW_IMAGE; }
bool ImageOrMediaShown(CMainFrame& f) { return f.ViewKind() == VIEW_IMAGE || f.ViewKind() == VIEW_MEDIA; }

void Always(CMainFrame&, CCmdUI& ui) { ui.Enable(true); }
void Never(CMainFrame&, CCmdUI& ui) { ui.Enable(false); }
void ForText(CMainFrame& f, CCmdUI& ui) { ui.Enable(f.ViewKind() == VIEW_TEXT); }
void ForImage(CMainFrame& f, CCmdUI& ui) { ui.Enable(ImageShown(f)); }
void ForImageOrMedia(CMainFrame& f, CCmdUI& ui) { ui.Enable(ImageOrMediaShown(f)); }
void ForShownFile(CMainFrame& f, CCmdUI& ui) { ui.Enable(f.ViewKind() != VIEW_FOLDER && HasPath(f)); }
void ForPrintableFile(CMainFrame& f, CCmdUI& ui) { ui.Enable(ImageOrMediaShown(f) && HasPath(f)); }
void ForFilter(CMainFrame& f, CCmdUI& ui) {
  ui.Enable(true);
  ui.SetRadio(ui.nID == f.FilterCmd());
}
void ForExplorer(CMainFrame& f, CCmdUI& ui) {
  ui.Enable(true);
  ui.SetCheck(f.IsExplorerShown());
}
void ForToolBar(CMainFrame& f, CCmdUI& ui) {
  ui.Enable(true);
  ui.SetCheck(f.IsToolBarShown());
}
void ForStatusBar(CMainFrame& f, CCmdUI& ui) {
  ui.Enable(true);
  ui.SetCheck(f.IsStatusBarShown());
}
void ForFullScreen(CMainFrame& f, CCmdUI& ui) {
  ui.Enable(ImageOrMediaShown(f));
  ui.SetCheck(f.IsFullScreen());
}
void ForTopMost(CMainFrame& f, CCmdUI& ui) {
  ui.Enable(true);
  ui.SetCheck(f.IsTopMost());
}
void ForNavigation(CMainFrame& f, CCmdUI& ui) {
  CLeftView* tree = f.GetLeftView();
  if (!tree) return ui.Enable(false);
  switch (ui.nID) {
    case ID_FILE_FIRST: ui.Enable(tree->GetFirstFileItem()); break;
    case ID_FILE_PREVIOUS: ui.Enable(tree->GetPrevFileItem()); break;
    case ID_FILE_NEXT: ui.Enable(tree->GetNextFileItem()); break;
    case ID_FILE_LAST: ui.Enable(tree->GetLastFileItem()); break;
    case ID_FILE_UP: ui.Enable(tree->CanSelectParent()); break;
    default: ui.Enable(false); break;
  }
}
void ForTrash(CMainFrame& f, CCmdUI& ui) { ui.Enable(!f.TrashTarget().empty()); }
void ForRecentFile(CMainFrame&, CCmdUI& ui) {
  const CQuorvinApp* app = AfxGetQuorvinApp();
  ui.Enable(app && static_cast<size_t>(ui.nID - ID_FILE_MRU_FIRST) < app->m_recentFiles.Files().size());
}

// ---------------------------------------------------------------- frame handlers

void RunFilter(CMainFrame& f, int nID) { f.OnFilterCommand(nID); }
void RunExplorer(CMainFrame& f, int) { f.ToggleExplorer(); }
void RunToolBar(CMainFrame& f, int) { f.ShowToolBars(!f.IsToolBarShown()); }
void RunStatusBar(CMainFrame& f, int) { f.ShowStatusBar(!f.IsStatusBarShown()); }
void RunFullScreen(CMainFrame& f, int) { f.ToggleFullScreen(); }
void RunTopMost(CMainFrame& f, int) { f.ToggleTopMost(); }
void RunHelp(CMainFrame& f, int) { f.ShowHelp(); }
void RunNextPane(CMainFrame& f, int) { f.OnNextPane(); }
void RunOptions(CMainFrame& f, int) { f.ShowOptions(); }
void RunConvert(CMainFrame& f, int) { f.StartConvert(); }
void RunTrash(CMainFrame& f, int) { f.MoveToTrash(); }
void RunRefresh(CMainFrame& f, int) {
  if (CLeftView* tree = f.GetLeftView()) tree->Refresh();
}
// F5 also loads the text on show again: its file may have changed on disk.
void RunRefreshShown(CMainFrame& f, int nID) {
  RunRefresh(f, nID);
  if (auto* text = dynamic_cast<CQuorvinView*>(f.GetRightView())) text->ReloadText();
}
void RunNavigation(CMainFrame& f, int nID) {
  CLeftView* tree = f.GetLeftView();
  if (!tree) return;
  switch (nID) {
    case ID_FILE_FIRST: tree->SelectFirstFile(); break;
    case ID_FILE_PREVIOUS: tree->SelectPrevFile(); break;
    case ID_FILE_NEXT: tree->SelectNextFile(); break;
    case ID_FILE_LAST: tree->SelectLastFile(); break;
    case ID_FILE_UP: tree->SelectParent(); break;
    default: break;
  }
}

// ---------------------------------------------------------------- application handlers

void RunAbout(CMainFrame&, int) { AfxGetQuorvinApp()->OnAppAbout(); }
void RunExit(CMainFrame&, int) { AfxGetQuorvinApp()->RequestQuit(); }
void RunNew(CMainFrame& f, int) {
  if (f.GetDocument()) f.GetDocument()->OnNewDocument();
}
void RunOpen(CMainFrame& f, int) { f.OnFileOpen(); }
void RunPrintSetup(CMainFrame&, int) { AfxGetQuorvinApp()->OnFilePrintSetup(); }
void RunRecentFile(CMainFrame& f, int nID) { f.OpenRecentFile(static_cast<size_t>(nID - ID_FILE_MRU_FIRST)); }

// ---------------------------------------------------------------- the table

using H = CommandHandler;
constexpr CommandImage NO_IMAGE{};
constexpr ToolBarSlot NO_BAR{};
CommandImage File(int n) { return {MIL_FILE, n, MIL_NONE, 0}; }
CommandImage Nav(int n) { return {MIL_NAV, n, MIL_NONE, 0}; }
CommandImage Turn(int n) { return {MIL_ROTATE, n, MIL_NONE, 0}; }
CommandImage Mark(int n, int marked) { return {MIL_MARKS, n, MIL_MARKS, marked}; }
ToolBarSlot Bar(int band, int position) { return {band, position}; }
#define CMD(id) id, #id, id
#define RANGE(first, last) first, #first, last

// How to add a command:
//  1. give it an id in resources/CommandIds.h and, when it has a prompt or a tool tip, a
//     string of the same id in resources/Strings.cpp (both languages);
//  2. add one row here: who carries it out (a view's own HandlesCommand/OnCommand, or a run
//     function of this file), the frame's enable rule (nullptr lets the handler decide), the
//     program's keys, any further keys of the desktop's conventions (extra keys: they work
//     the same, they are just not the program's own), its menu image and tool-bar slot;
//  3. put it into a menu in resources/Menus.cpp if it is on one.
// The action, the accelerators, the enable query, the scripting state and the menu image
// follow from the row; a command the routing enables must have a handler, or it is refused.
std::vector<CommandDef> BuildTable() {
  return {
      // id, handler, frame rule, run, keys, extra keys, menu image, tool-bar slot, string
      {CMD(ID_IMAGE_TURN_LEFT), H::View, ForImage, nullptr, {"Ctrl+Shift+Left"}, {}, Turn(0), Bar(3, 0), ID_IMAGE_TURN_LEFT},
      {CMD(ID_IMAGE_TURN_RIGHT), H::View, ForImage, nullptr, {"Ctrl+Shift+Right"}, {}, Turn(1), Bar(3, 1), ID_IMAGE_TURN_RIGHT},
      {CMD(ID_IMAGE_MIRROR_HORIZONTAL), H::View, ForImage, nullptr, {"Ctrl+Shift+Up"}, {}, Turn(2), Bar(3, 2), ID_IMAGE_MIRROR_HORIZONTAL},
      {CMD(ID_IMAGE_MIRROR_VERTICAL), H::View, ForImage, nullptr, {"Ctrl+Shift+Down"}, {}, Turn(3), Bar(3, 3), ID_IMAGE_MIRROR_VERTICAL},

      {CMD(ID_VIEW_FONT), H::View, ForText, nullptr, {}, {}, File(10), NO_BAR, ID_VIEW_FONT},
      {CMD(ID_VIEW_FORECOLOR), H::View, ForText, nullptr, {}, {}, File(11), NO_BAR, ID_VIEW_FORECOLOR},
      {CMD(ID_VIEW_BACKCOLOR), H::View, ForText, nullptr, {}, {}, File(12), NO_BAR, ID_VIEW_BACKCOLOR},
      {CMD(ID_WINDOW_TOPWINDOW), H::Frame, ForTopMost, RunTopMost, {}, {}, Mark(3, 3), NO_BAR, ID_WINDOW_TOPWINDOW},
      {CMD(ID_VIEW_OPTION), H::Frame, Always, RunOptions, {}, {}, File(15), NO_BAR, ID_VIEW_OPTION},
      {CMD(ID_VIEW_EXPLORER), H::Frame, ForExplorer, RunExplorer, {}, {}, {MIL_FILE, 13, MIL_FILE, 13}, Bar(0, 4), ID_VIEW_EXPLORER},
      {CMD(ID_ZOOM_COMBO), H::Slot, nullptr, nullptr, {}, {}, NO_IMAGE, Bar(2, 0), 0},
      {CMD(ID_VIEW_REFRESH), H::Frame, Always, RunRefreshShown, {"F5"}, {}, {MIL_MARKS, 4, MIL_NONE, 0}, NO_BAR, ID_VIEW_REFRESH},
      {CMD(ID_VIEW_REFRESH_ALL), H::Frame, Always, RunRefresh, {"Ctrl+F5"}, {}, NO_IMAGE, NO_BAR, ID_VIEW_REFRESH_ALL},
      {CMD(ID_FILE_SAVE_AS_IMAGE), H::Slot, nullptr, nullptr, {}, {}, File(2), NO_BAR, 0},
      {CMD(ID_FILE_SAVE_AS), H::View, ForShownFile, nullptr, {}, {}, File(3), Bar(0, 2), ID_FILE_SAVE_AS},
      {CMD(ID_ZOOM_OUT), H::View, ForImageOrMedia, nullptr, {"Ctrl+Down"}, {"Ctrl+-"}, Nav(1), Bar(2, 1), ID_ZOOM_OUT},
      {CMD(ID_ZOOM_IN), H::View, ForImageOrMedia, nullptr, {"Ctrl+Up"}, {"Ctrl++", "Ctrl+="}, Nav(2), Bar(2, 2), ID_ZOOM_IN},
      {CMD(ID_ZOOM_FIT), H::View, ForImageOrMedia, nullptr, {"Ctrl+Left"}, {}, Nav(3), Bar(2, 3), ID_ZOOM_FIT},
      {CMD(ID_ZOOM_FULL), H::View, ForImageOrMedia, nullptr, {"Ctrl+Right"}, {"Ctrl+0"}, Nav(4), Bar(2, 4), ID_ZOOM_FULL},
      {CMD(ID_FILE_NEXT), H::Frame, ForNavigation, RunNavigation, {}, {}, Nav(8), Bar(1, 3), ID_FILE_NEXT},
      {CMD(ID_FILE_PREVIOUS), H::Frame, ForNavigation, RunNavigation, {}, {}, Nav(7), Bar(1, 2), ID_FILE_PREVIOUS},
      {CMD(ID_FILE_FIRST), H::Frame, ForNavigation, RunNavigation, {"Home"}, {}, Nav(6), Bar(1, 1), ID_FILE_FIRST},
      {CMD(ID_FILE_LAST), H::Frame, ForNavigation, RunNavigation, {"End"}, {}, Nav(9), Bar(1, 4), ID_FILE_LAST},
      {CMD(ID_VIEW_FULLSCREEN), H::Frame, ForFullScreen, RunFullScreen, {"Ctrl+Return", "Ctrl+Enter"}, {"F11"}, {MIL_NAV, 5, MIL_NAV, 5}, Bar(2, 5), ID_VIEW_FULLSCREEN},
      // The picture view's own toggle (its double-click does the same).
      {CMD(ID_VIEW_FULLSCREEN_TOGGLE), H::View, nullptr, nullptr, {}, {}, NO_IMAGE, NO_BAR, 0},
      // The tree's and the folder view's context-menu commands.
      {CMD(ID_TREE_SHELL_OPEN), H::View, nullptr, nullptr, {}, {}, NO_IMAGE, NO_BAR, 0},
      {CMD(ID_TREE_OPEN), H::View, nullptr, nullptr, {}, {}, NO_IMAGE, NO_BAR, ID_TREE_OPEN},
      {CMD(ID_FILTER_IMAGE), H::Frame, ForFilter, RunFilter, {}, {}, Mark(1, 0), NO_BAR, 0},
      {CMD(ID_FILTER_TEXT), H::Frame, ForFilter, RunFilter, {}, {}, Mark(1, 0), NO_BAR, 0},
      {CMD(ID_FILTER_MOVIE), H::Frame, ForFilter, RunFilter, {}, {}, Mark(1, 0), NO_BAR, 0},
      {CMD(ID_FILTER_ALL_FILES), H::Frame, ForFilter, RunFilter, {}, {}, Mark(1, 0), NO_BAR, 0},
      {CMD(ID_FILTER_ALL_MEDIA), H::Frame, ForFilter, RunFilter, {}, {}, Mark(1, 0), NO_BAR, 0},
      // The filter button itself refreshes; its drop-down arrow opens the filter menu.
      {CMD(ID_FILTER), H::Frame, Always, RunRefresh, {}, {}, Nav(0), Bar(0, 0), ID_FILTER},
      {CMD(ID_FILE_UP), H::Frame, ForNavigation, RunNavigation, {"Backspace"}, {}, NO_IMAGE, Bar(1, 0), ID_FILE_UP},
      {CMD(ID_TOOL_CONVERT), H::Frame, Always, RunConvert, {}, {}, File(4), Bar(0, 3), ID_TOOL_CONVERT},
      // The folder view's thumbnail sizes (the one in force is checked).
      {CMD(ID_VIEW_THUMB_SIZE_STANDARD), H::View, nullptr, nullptr, {}, {}, Mark(1, 0), NO_BAR, ID_VIEW_THUMB_SIZE_STANDARD},
      {CMD(ID_VIEW_THUMB_SIZE_128), H::View, nullptr, nullptr, {}, {}, Mark(1, 0), NO_BAR, ID_VIEW_THUMB_SIZE_128},
      {CMD(ID_VIEW_THUMB_SIZE_192), H::View, nullptr, nullptr, {}, {}, Mark(1, 0), NO_BAR, ID_VIEW_THUMB_SIZE_192},
      {CMD(ID_VIEW_THUMB_SIZE_256), H::View, nullptr, nullptr, {}, {}, Mark(1, 0), NO_BAR, ID_VIEW_THUMB_SIZE_256},

      {CMD(ID_FILE_NEW), H::App, Always, RunNew, {"Ctrl+N"}, {}, File(0), NO_BAR, ID_FILE_NEW},
      {CMD(ID_FILE_OPEN), H::App, Always, RunOpen, {"Ctrl+O"}, {}, File(1), Bar(0, 1), ID_FILE_OPEN},
      {CMD(ID_FILE_PRINT_SETUP), H::App, Always, RunPrintSetup, {}, {}, NO_IMAGE, NO_BAR, ID_FILE_PRINT_SETUP},
      {CMD(ID_FILE_PRINT), H::View, ForPrintableFile, nullptr, {"Ctrl+P"}, {}, File(8), NO_BAR, ID_FILE_PRINT},
      {CMD(ID_FILE_PRINT_DIRECT), H::View, ForPrintableFile, nullptr, {}, {}, NO_IMAGE, NO_BAR, 0},
      {CMD(ID_FILE_PRINT_PREVIEW), H::View, ForPrintableFile, nullptr, {}, {}, File(9), NO_BAR, ID_FILE_PRINT_PREVIEW},
      {RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST), H::App, ForRecentFile, RunRecentFile, {}, {}, NO_IMAGE, NO_BAR, ID_FILE_MRU_FIRST},
      // Copy and Select All: the shown view decides (picture: always; media: with a video
      // frame; text: with a selection; folder: never).
      {CMD(ID_EDIT_COPY), H::View, nullptr, nullptr, {"Ctrl+C", "Ctrl+Ins"}, {}, File(6), NO_BAR, ID_EDIT_COPY},
      {CMD(ID_EDIT_CUT), H::Nobody, Never, nullptr, {"Ctrl+X", "Shift+Del"}, {}, File(5), NO_BAR, ID_EDIT_CUT},
      {CMD(ID_EDIT_PASTE), H::Nobody, Never, nullptr, {"Ctrl+V", "Shift+Ins"}, {}, File(7), NO_BAR, ID_EDIT_PASTE},
      {CMD(ID_EDIT_SELECT_ALL), H::View, nullptr, nullptr, {"Ctrl+A"}, {}, NO_IMAGE, NO_BAR, ID_EDIT_SELECT_ALL},
      {CMD(ID_EDIT_UNDO), H::Nobody, Never, nullptr, {}, {}, NO_IMAGE, NO_BAR, ID_EDIT_UNDO},
      {CMD(ID_FILE_TRASH), H::Frame, ForTrash, RunTrash, {}, {"Del"}, NO_IMAGE, NO_BAR, ID_FILE_TRASH},
      // The text view's find bar and its searches; its choice of encoding.
      {CMD(ID_EDIT_FIND), H::View, nullptr, nullptr, {"Ctrl+F"}, {}, NO_IMAGE, NO_BAR, 0},
      {CMD(ID_EDIT_REPEAT), H::View, nullptr, nullptr, {"F3"}, {}, NO_IMAGE, NO_BAR, 0},
      {CMD(ID_EDIT_FIND_PREVIOUS), H::View, nullptr, nullptr, {"Shift+F3"}, {}, NO_IMAGE, NO_BAR, 0},
      {RANGE(ID_VIEW_ENCODING_AUTO, ID_VIEW_ENCODING_LAST), H::View, nullptr, nullptr, {}, {}, NO_IMAGE, NO_BAR, 0},
      {CMD(ID_APP_ABOUT), H::App, Always, RunAbout, {}, {}, File(14), NO_BAR, ID_APP_ABOUT},
      {CMD(ID_APP_EXIT), H::App, Always, RunExit, {}, {"Ctrl+Q"}, NO_IMAGE, NO_BAR, ID_APP_EXIT},
      {CMD(ID_HELP_USING), H::Frame, Always, RunHelp, {"F1"}, {}, File(16), Bar(0, 5), ID_HELP_USING},
      {CMD(ID_NEXT_PANE), H::Frame, Always, RunNextPane, {"F6"}, {}, NO_IMAGE, NO_BAR, ID_NEXT_PANE},
      {CMD(ID_PREV_PANE), H::Frame, Always, RunNextPane, {"Shift+F6"}, {}, NO_IMAGE, NO_BAR, ID_PREV_PANE},
      {CMD(ID_VIEW_TOOLBAR), H::Frame, ForToolBar, RunToolBar, {}, {}, Mark(1, 0), NO_BAR, ID_VIEW_TOOLBAR},
      {CMD(ID_VIEW_STATUS_BAR), H::Frame, ForStatusBar, RunStatusBar, {}, {}, Mark(1, 0), NO_BAR, ID_VIEW_STATUS_BAR},
  };
}

#undef CMD
#undef RANGE

}  // namespace

const std::vector<CommandDef>& CommandTable() {
  static const std::vector<CommandDef> table = BuildTable();
  return table;
}

const CommandDef* FindCommand(int nID) {
  static const std::map<int, const CommandDef*> byId = [] {
    std::map<int, const CommandDef*> m;
    for (const CommandDef& row : CommandTable())
      for (int id = row.id; id <= row.idLast; ++id) m.emplace(id, &row);
    return m;
  }();
  const auto it = byId.find(nID);
  return it == byId.end() ? nullptr : it->second;
}

const std::vector<int>& AllCommandIds() {
  static const std::vector<int> ids = [] {
    std::vector<int> list;
    for (const CommandDef& row : CommandTable())
      if (row.handler != CommandHandler::Slot)
        for (int id = row.id; id <= row.idLast; ++id) list.push_back(id);
    return list;
  }();
  return ids;
}

const std::vector<AcceleratorDef>& AcceleratorTable() {
  static const std::vector<AcceleratorDef> table = [] {
    std::vector<AcceleratorDef> list;
    for (const CommandDef& row : CommandTable())
      for (const auto* keys : {&row.keys, &row.extraKeys})
        for (const char* k : *keys) list.push_back({k, row.id});
    return list;
  }();
  return table;
}

const std::vector<ToolBarDef>& ToolBarResources() {
  static const std::vector<ToolBarDef> bars = [] {
    std::vector<ToolBarDef> list = {{207, 193, 188, {}}, {215, 213, 212, {}}, {209, 192, 191, {}}, {222, 224, 224, {}}};
    std::vector<std::pair<int, int>> slots[4];  // position, id
    for (const CommandDef& row : CommandTable())
      if (row.bar.nBand >= 0 && row.bar.nBand < 4) slots[row.bar.nBand].push_back({row.bar.nPosition, row.id});
    for (size_t b = 0; b < list.size(); ++b) {
      std::sort(slots[b].begin(), slots[b].end());
      for (const auto& [position, id] : slots[b]) list[b].buttons.push_back(id);
    }
    return list;
  }();
  return bars;
}

bool TableHandles(CommandHandler who, int nID) {
  const CommandDef* row = FindCommand(nID);
  return row && row->handler == who && row->run;
}

bool TableUpdate(CommandHandler who, CMainFrame& frame, CCmdUI& ui) {
  const CommandDef* row = FindCommand(ui.nID);
  if (!row || !row->rule) return false;
  // The application answers for its own commands; the frame for every other rule.
  if ((row->handler == CommandHandler::App) != (who == CommandHandler::App)) return false;
  row->rule(frame, ui);
  return true;
}

void TableRun(CommandHandler who, CMainFrame& frame, int nID) {
  const CommandDef* row = FindCommand(nID);
  if (row && row->handler == who && row->run) row->run(frame, nID);
}
