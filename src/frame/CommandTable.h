#pragma once
// Every command of the program, one row each: who carries it out, when the frame enables
// it, its keys, its menu image, its tool-bar slot and its strings. The actions, the menus'
// images, the tool bars, the accelerators, the scripting state and the frame's and the
// application's command handling are all built from these rows.

#include <vector>

#include "app/CommandTarget.h"

class CMainFrame;

// Who carries a command out once the routing has enabled it.
enum class CommandHandler {
  Nobody,  // shown in the menus, never runs: always disabled
  View,    // the active view handles it (its own HandlesCommand / OnCommand)
  Frame,   // the row's run function, as the frame's handler
  App,     // the row's run function, as the application's handler
  Slot,    // not a command: a tool-bar slot or a menu image only
};

// The frame's enable rule of a command (fills in enabled and the check mark).
using CommandRule = void (*)(CMainFrame& frame, CCmdUI& ui);
// Carries out a Frame or App command.
using CommandRun = void (*)(CMainFrame& frame, int nID);

// Images of the normal look (the embossed disabled look is derived); list 0 means none.
struct CommandImage {
  int nList = 0;
  int nImage = 0;
  int nMarkedList = 0;  // the image while the item carries a check mark
  int nMarkedImage = 0;
};

// A button on one of the four tool bars (band 0 file, 1 navigation, 2 zoom, 3 rotate).
struct ToolBarSlot {
  int nBand = -1;  // -1: on no bar
  int nPosition = 0;
};

struct CommandDef {
  int id;
  const char* name;  // the id's name, for messages and the state
  int idLast;        // the last id of a range (the recent files); otherwise id
  CommandHandler handler;
  CommandRule rule;  // nullptr: the handler's own rule, or enabled whenever it is handled
  CommandRun run;    // for Frame and App handlers
  std::vector<const char*> keys;       // the program's accelerators (QKeySequence portable text)
  std::vector<const char*> extraKeys;  // further keys of the desktop's conventions
  CommandImage image;
  ToolBarSlot bar;
  int stringId;  // the prompt and tool tip string; 0 for none
};

const std::vector<CommandDef>& CommandTable();
// The row of a command id (ranges included); nullptr when the id is not in the table.
const CommandDef* FindCommand(int nID);

// All command ids of the table, ranges expanded (slots left out).
const std::vector<int>& AllCommandIds();

struct AcceleratorDef {
  const char* keys;
  int id;
};
// The keys of every row, the program's first and the extra keys after them.
const std::vector<AcceleratorDef>& AcceleratorTable();

// Tool bars in band order with their buttons by position; ID_ZOOM_COMBO stands for the
// zoom box.
struct ToolBarDef {
  int resource;
  int bitmap;
  int hotBitmap;
  std::vector<int> buttons;
};
const std::vector<ToolBarDef>& ToolBarResources();

// The frame's and the application's share of the routing, answered from the rows.
bool TableHandles(CommandHandler who, int nID);
bool TableUpdate(CommandHandler who, CMainFrame& frame, CCmdUI& ui);
void TableRun(CommandHandler who, CMainFrame& frame, int nID);
