#pragma once
// The tree's context menu: the program's own items (menu 200, second pop-up) with the
// desktop's commands for the entry merged in, inline or, with Ctrl held, under "&Shell".
// The menu is built as data first, so its structure can be checked without showing it.

#include <memory>
#include <string>
#include <vector>

#include "platform/shell/ShellCommands.h"

class QMenu;
class QWidget;

inline constexpr unsigned SHELL_CMD_FIRST = 20000;
inline constexpr unsigned SHELL_CMD_LAST = 21000;
inline constexpr int ID_MENU_EMPTY = 32777;

struct ContextMenuItem {
  enum Kind { Command, Separator, Popup };
  Kind kind = Command;
  int id = 0;
  std::string text;
  std::string help;  // status-bar text while the item is highlighted
  bool enabled = true;
  std::vector<ContextMenuItem> children;  // Popup
};
using ContextMenuItems = std::vector<ContextMenuItem>;

// Menu 200, second pop-up ("left_file"), in the given language.
ContextMenuItems LeftFileMenuResource(bool japanese);

// Finds an item by its text, searching pop-ups depth first. Null when none matches.
ContextMenuItems* FindMenuItem(ContextMenuItems& menu, const std::string& text, size_t& position);

class CShellContextMenu {
public:
  // Takes the desktop's commands for an entry, replacing the previous ones. False when the
  // entry has none (a virtual entry, a path that cannot be read).
  bool QueryShellMenu(const std::string& path, bool bCanTrash, bool japanese);
  // Takes a given set of commands for a path.
  bool SetShellCommands(const std::string& path, std::vector<Shell::ShellCommand> commands);
  bool HasCommands() const { return !m_commands.empty(); }

  // The program's menu with the commands merged in, numbered from SHELL_CMD_FIRST. Sets
  // m_nFirstId and m_nLastId (both 0 without commands).
  ContextMenuItems BuildMenu(ContextMenuItems menu, bool bCtrl);

  bool InRange(unsigned n) const { return m_nFirstId != 0 && n >= m_nFirstId && n <= m_nLastId; }
  // Runs a command; false when the number is not one of ours or the command failed.
  bool InvokeShellCommand(unsigned n, QWidget* owner);
  std::string GetShellHelpText(unsigned n) const;
  std::string GetShellVerb(unsigned n) const;
  const std::string& Path() const { return m_strPath; }

  unsigned m_nFirstId = 0;
  unsigned m_nLastId = 0;

private:
  // Inserts the commands at a position and numbers them; returns how many numbers it used.
  unsigned InsertCommands(ContextMenuItems& target, size_t position, unsigned first);
  const Shell::ShellCommand* Numbered(unsigned n) const;

  std::string m_strPath;
  std::vector<Shell::ShellCommand> m_commands;
  std::vector<const Shell::ShellCommand*> m_numbered;  // by n - m_nFirstId
};

// A menu widget for the items: each action carries its command id as data, its help text
// as status tip; a pop-up shows the help of its first item.
std::unique_ptr<QMenu> CreateMenuFromItems(const ContextMenuItems& items, QWidget* parent);
