#pragma once
// Every command of the program, with what the frame builds from it.

#include <vector>

// All command ids in the command table (menus, tool bars, accelerators, tree commands).
const std::vector<int>& AllCommandIds();

// Tool-bar buttons in order; 0 is a separator; ID_ZOOM_COMBO stands for the zoom box.
struct ToolBarDef {
  int resource;
  int bitmap;
  int hotBitmap;
  std::vector<int> buttons;
};
const std::vector<ToolBarDef>& ToolBarResources();  // band order: file, nav, zoom, rotate
