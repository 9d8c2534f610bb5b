#include "tree/ShellContextMenu.h"

#include <QAction>
#include <QMenu>

#include "app/MessageBox.h"
#include "platform/codepage/CodePage.h"
#include "resources/CommandIds.h"
#include "resources/Menus.h"
#include "resources/Strings.h"
#include "tree/FilePropertiesDialog.h"

namespace {

ContextMenuItem SeparatorItem() { return {ContextMenuItem::Separator, 0, {}, {}, true, {}}; }

ContextMenuItems FromResource(const std::vector<MenuItemDef>& items) {
  ContextMenuItems menu;
  for (const MenuItemDef& d : items) {
    switch (d.kind) {
      case MenuItemDef::Command:
        menu.push_back({ContextMenuItem::Command, d.id, d.text, CommandPrompt(d.id), true, {}});
        break;
      case MenuItemDef::Separator: menu.push_back(SeparatorItem()); break;
      case MenuItemDef::Popup:
        menu.push_back({ContextMenuItem::Popup, 0, d.text, {}, true, FromResource(d.children)});
        break;
    }
  }
  return menu;
}

}  // namespace

ContextMenuItems LeftFileMenuResource(bool japanese) { return FromResource(TreeFileMenuResource(japanese)); }

ContextMenuItems* FindMenuItem(ContextMenuItems& menu, const std::string& text, size_t& position) {
  for (size_t i = 0; i < menu.size(); ++i) {
    if (menu[i].text == text) {
      position = i;
      return &menu;
    }
    if (menu[i].kind == ContextMenuItem::Popup)
      if (ContextMenuItems* found = FindMenuItem(menu[i].children, text, position)) return found;
  }
  return nullptr;
}

// ---------------------------------------------------------------- the desktop's commands

bool CShellContextMenu::QueryShellMenu(const std::string& path, bool bCanTrash, bool japanese) {
  return SetShellCommands(path, Shell::QueryCommands(path, bCanTrash, japanese));
}

bool CShellContextMenu::SetShellCommands(const std::string& path, std::vector<Shell::ShellCommand> commands) {
  m_strPath = path;
  m_commands = std::move(commands);
  m_numbered.clear();
  m_nFirstId = m_nLastId = 0;
  return !m_commands.empty();
}

unsigned CShellContextMenu::InsertCommands(ContextMenuItems& target, size_t position, unsigned first) {
  m_numbered.clear();
  const unsigned limit = SHELL_CMD_LAST - first + 1;
  std::function<ContextMenuItem(const Shell::ShellCommand&)> convert = [&](const Shell::ShellCommand& c) {
    ContextMenuItem item;
    item.text = c.text;
    item.help = c.help;
    switch (c.kind) {
      case Shell::ShellCommand::Separator: item.kind = ContextMenuItem::Separator; break;
      case Shell::ShellCommand::Popup:
        item.kind = ContextMenuItem::Popup;
        for (const Shell::ShellCommand& child : c.children) item.children.push_back(convert(child));
        break;
      case Shell::ShellCommand::Command:
        if (m_numbered.size() >= limit) {
          item.enabled = false;
          break;
        }
        item.id = static_cast<int>(first + m_numbered.size());
        m_numbered.push_back(&c);
        break;
    }
    return item;
  };
  ContextMenuItems items;
  for (const Shell::ShellCommand& c : m_commands) items.push_back(convert(c));
  target.insert(target.begin() + static_cast<std::ptrdiff_t>(std::min(position, target.size())), items.begin(), items.end());
  return static_cast<unsigned>(m_numbered.size());
}

ContextMenuItems CShellContextMenu::BuildMenu(ContextMenuItems menu, bool bCtrl) {
  ContextMenuItems* target = &menu;
  size_t position = menu.size();
  size_t shellPos = 0;
  if (ContextMenuItems* holder = FindMenuItem(menu, SHELL_POPUP_TEXT, shellPos)) {
    if (!bCtrl) {
      target = holder;
      position = shellPos;
      holder->erase(holder->begin() + static_cast<std::ptrdiff_t>(shellPos));
    } else {
      holder->insert(holder->begin() + static_cast<std::ptrdiff_t>(shellPos) + 1, SeparatorItem());
      target = &(*holder)[shellPos].children;
      position = 0;
      if (!target->empty()) target->erase(target->begin());
    }
  }
  m_nFirstId = m_nLastId = 0;
  const unsigned used = HasCommands() ? InsertCommands(*target, position, SHELL_CMD_FIRST) : 0;
  if (used > 0) {
    m_nFirstId = SHELL_CMD_FIRST;
    m_nLastId = SHELL_CMD_FIRST + used - 1;
  } else if (bCtrl) {
    target->push_back({ContextMenuItem::Command, ID_MENU_EMPTY, "(empty)", {}, false, {}});
  }
  return menu;
}

const Shell::ShellCommand* CShellContextMenu::Numbered(unsigned n) const {
  if (!InRange(n) || n - m_nFirstId >= m_numbered.size()) return nullptr;
  return m_numbered[n - m_nFirstId];
}

std::string CShellContextMenu::GetShellHelpText(unsigned n) const {
  const Shell::ShellCommand* c = Numbered(n);
  return c ? c->help : std::string();
}

std::string CShellContextMenu::GetShellVerb(unsigned n) const {
  const Shell::ShellCommand* c = Numbered(n);
  return c ? c->verb : std::string();
}

bool CShellContextMenu::InvokeShellCommand(unsigned n, QWidget* owner) {
  const Shell::ShellCommand* c = Numbered(n);
  if (!c) return false;
  std::string error;
  if (c->verb == "open" || c->verb == "openwith") return Shell::LaunchApplication(c->appId, m_strPath, &error);
  if (c->verb == "copy") {
    Shell::CopyToClipboard(m_strPath);
    return true;
  }
  if (c->verb == "properties") {
    CFilePropertiesDialog::Show(m_strPath, owner);
    return true;
  }
  if (c->verb == "delete") {
    if (Shell::MoveToTrash(m_strPath, &error)) return true;
    AfxMessageBox(CodePage::ToQString(m_strPath) + "\n\n" + QString::fromStdString(error), QMessageBox::Warning);
    return false;
  }
  return false;
}

// ---------------------------------------------------------------- menu widgets

static void FillMenu(QMenu* menu, const ContextMenuItems& items) {
  for (const ContextMenuItem& item : items) {
    switch (item.kind) {
      case ContextMenuItem::Separator: menu->addSeparator(); break;
      case ContextMenuItem::Popup: {
        QMenu* sub = menu->addMenu(QString::fromStdString(item.text));
        FillMenu(sub, item.children);
        // A pop-up entry shows the help of its first item.
        const auto first = std::find_if(item.children.begin(), item.children.end(),
                                        [](const ContextMenuItem& c) { return c.kind == ContextMenuItem::Command; });
        sub->menuAction()->setStatusTip(first == item.children.end() ? QString(" ") : QString::fromStdString(first->help));
        break;
      }
      case ContextMenuItem::Command: {
        QAction* a = menu->addAction(QString::fromStdString(item.text));
        a->setData(item.id);
        a->setEnabled(item.enabled);
        a->setStatusTip(item.help.empty() ? QString(" ") : QString::fromStdString(item.help));
        break;
      }
    }
  }
}

std::unique_ptr<QMenu> CreateMenuFromItems(const ContextMenuItems& items, QWidget* parent) {
  auto menu = std::make_unique<QMenu>(parent);
  FillMenu(menu.get(), items);
  return menu;
}
