#pragma once
// Menu resources, in both language sets.

#include <string>
#include <vector>

struct MenuItemDef {
  enum Kind { Command, Separator, Popup };
  Kind kind = Command;
  int id = 0;        // command id (Command items)
  std::string text;  // label; a tab separates the accelerator text
  std::vector<MenuItemDef> children;  // Popup items
};

// Main menu (resource 128).
const std::vector<MenuItemDef>& MainMenuResource(bool japanese);
// The filter drop-down (first pop-up of menu 203).
const std::vector<MenuItemDef>& FilterMenuResource(bool japanese);
// The tree's menu for an entry (menu 200, second pop-up, "left_file"). The desktop's commands
// for the entry go in place of its pop-up named SHELL_POPUP_TEXT.
const std::vector<MenuItemDef>& TreeFileMenuResource(bool japanese);
inline constexpr const char* SHELL_POPUP_TEXT = "&Shell";
// The same for the active set.
const std::vector<MenuItemDef>& MainMenuResource();
const std::vector<MenuItemDef>& FilterMenuResource();

// The zoom list of the zoom box.
inline constexpr const char* ZOOM_LIST =
    "5000%\n4000%\n3000%\n2000%\n1000%\n800%\n600%\n400%\n300%\n200%\n150%\n100%\n75%\n50%\n25%\n10%\nX%\n";
