#pragma once
// Context menus assembled from the main menu's items by position.

#include <QMenu>
#include <initializer_list>

// Positions in the main menu and in its View pop-up.
inline constexpr int MENU_FILE = 0;
inline constexpr int MENU_EDIT = 1;
inline constexpr int MENU_VIEW = 2;
inline constexpr int VIEW_SUB_FILE = 4;
inline constexpr int VIEW_SUB_IMAGE = 5;
// Move to Trash in the Edit pop-up.
inline constexpr int EDIT_TRASH = 12;

// Adds the command items at the given positions of `from` to `to`; -1 adds a separator.
// Separators and sub-menus at a named position are left out.
void CopyMenuEntries(QMenu& to, QMenu* from, std::initializer_list<int> positions);
// The sub-menu at a position, or nullptr.
QMenu* SubMenuAt(QMenu* menu, int position);
