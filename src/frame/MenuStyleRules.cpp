#include "frame/MenuStyleRules.h"

#include <algorithm>

#include "frame/CommandTable.h"

MenuItemExtent MeasureMenuItem(bool bSeparator, bool bSubMenu, const MenuTextExtents& text) {
  if (bSeparator && !bSubMenu) return {MENU_SEPARATOR_CX, MENU_SEPARATOR_CY};
  int cx = text.labelCx;
  if (text.bAccel) cx += text.accelCx + 30;
  if (bSubMenu) cx += 20;
  int cy = std::max(text.labelCy, text.bAccel ? text.accelCy : 0) + 2;
  cy = std::max(cy, MENU_MIN_ITEM_CY);
  if (cy % 2) ++cy;
  return {cx + 23, cy};
}

void SplitMenuText(const QString& text, QString& label, QString& accel, bool& bAccel) {
  const qsizetype tab = text.indexOf(u'\t');
  bAccel = tab >= 0;
  label = bAccel ? text.left(tab) : text;
  accel = bAccel ? text.mid(tab + 1) : QString();
}

MenuIconBox ChooseMenuIconBox(bool bSelected, bool bEnabled, bool bChecked, bool bEntryHasBothLists) {
  if (bSelected) {
    if (!bEnabled) return MenuIconBox::None;
    if (bChecked) return MenuIconBox::Sunken;
    return bEntryHasBothLists ? MenuIconBox::None : MenuIconBox::Raised;
  }
  return bChecked ? MenuIconBox::Sunken : MenuIconBox::None;
}

unsigned InvertRgb(unsigned rgb) { return (rgb ^ 0xFFFFFFu) & 0xFFFFFFu; }

int MenuImageCount(int nList) {
  switch (nList) {
    case MIL_FILE:
    case MIL_FILE_EMBOSS: return 18;
    case MIL_NAV:
    case MIL_NAV_EMBOSS: return 10;
    case MIL_MARKS: return 5;
    case MIL_ROTATE: return 4;
    default: return 0;
  }
}

const std::vector<int>& MenuImageLists() {
  static const std::vector<int> lists = {MIL_FILE, MIL_FILE_EMBOSS, MIL_NAV, MIL_NAV_EMBOSS, MIL_MARKS, MIL_ROTATE};
  return lists;
}

namespace {

std::vector<MenuImageEntry> BuildTable(bool bDisabledLook) {
  // The disabled look embosses the file and navigation images; the other lists serve both.
  const auto look = [bDisabledLook](int nList) {
    if (!bDisabledLook) return nList;
    if (nList == MIL_FILE) return static_cast<int>(MIL_FILE_EMBOSS);
    if (nList == MIL_NAV) return static_cast<int>(MIL_NAV_EMBOSS);
    return nList;
  };
  std::vector<MenuImageEntry> t;
  for (const CommandDef& row : CommandTable()) {
    const CommandImage& i = row.image;
    if (i.nList == MIL_NONE && i.nMarkedList == MIL_NONE) continue;
    t.push_back({row.id, look(i.nList), look(i.nMarkedList), i.nImage, i.nMarkedImage});
  }
  t.push_back({MENU_ANY_MARKED, MIL_NONE, look(MIL_FILE), 0, 10});
  return t;
}

const MenuImageEntry* Find(const std::vector<MenuImageEntry>& list, int nCmd) {
  const auto it = std::find_if(list.begin(), list.end(), [nCmd](const MenuImageEntry& e) { return e.nCmd == nCmd; });
  return it == list.end() ? nullptr : &*it;
}

MenuImageRef Pick(const MenuImageEntry& e, bool bChecked) {
  if (bChecked && e.nMarkedList != MIL_NONE) return {e.nMarkedList, e.nMarkedImage};
  return {e.nList, e.nImage};
}

}  // namespace

const std::vector<MenuImageEntry>& MenuImageTable(bool bDisabledLook) {
  static const std::vector<MenuImageEntry> normal = BuildTable(false);
  static const std::vector<MenuImageEntry> disabled = BuildTable(true);
  return bDisabledLook ? disabled : normal;
}

CMenuImageRegistry::CMenuImageRegistry() {
  Register(m_normal, MenuImageTable(false));
  Register(m_disabled, MenuImageTable(true));
}

void CMenuImageRegistry::Register(std::vector<MenuImageEntry>& list, const std::vector<MenuImageEntry>& table) {
  for (const MenuImageEntry& e : table)
    if (!Find(list, e.nCmd)) list.push_back(e);
}

MenuIconChoice CMenuImageRegistry::Lookup(int nCmd, bool bChecked) const {
  MenuIconChoice choice;
  const MenuImageEntry* normal = Find(m_normal, nCmd);
  const MenuImageEntry* disabled = Find(m_disabled, nCmd);
  if (!normal && bChecked) {
    normal = Find(m_normal, MENU_ANY_MARKED);
    disabled = Find(m_disabled, MENU_ANY_MARKED);
  }
  if (!normal) return choice;
  choice.normal = Pick(*normal, bChecked);
  if (disabled) choice.disabled = Pick(*disabled, bChecked);
  choice.bEntryHasBothLists = normal->nList != MIL_NONE && normal->nMarkedList != MIL_NONE;
  return choice;
}
