#include "frame/MenuStyleRules.h"

#include <algorithm>

#include "resources/CommandIds.h"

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
  const int file = bDisabledLook ? MIL_FILE_EMBOSS : MIL_FILE;
  const int nav = bDisabledLook ? MIL_NAV_EMBOSS : MIL_NAV;
  std::vector<MenuImageEntry> t;
  const int fileGroup[] = {ID_FILE_NEW,   ID_FILE_OPEN,  ID_FILE_SAVE_AS_IMAGE, ID_FILE_SAVE_AS, ID_TOOL_CONVERT,
                           ID_EDIT_CUT,   ID_EDIT_COPY,  ID_EDIT_PASTE,         ID_FILE_PRINT,   ID_FILE_PRINT_PREVIEW,
                           ID_VIEW_FONT,  ID_VIEW_FORECOLOR, ID_VIEW_BACKCOLOR};
  for (int i = 0; i < 13; ++i) t.push_back({fileGroup[i], file, MIL_NONE, i, 0});
  t.push_back({ID_VIEW_EXPLORER, file, file, 13, 13});
  t.push_back({ID_APP_ABOUT, file, MIL_NONE, 14, 0});
  t.push_back({ID_HELP_USING, file, MIL_NONE, 16, 0});
  t.push_back({ID_VIEW_TOOLBAR, MIL_MARKS, MIL_MARKS, 1, 0});
  t.push_back({ID_VIEW_STATUS_BAR, MIL_MARKS, MIL_MARKS, 1, 0});
  t.push_back({ID_VIEW_OPTION, file, MIL_NONE, 15, 0});
  const int zoomGroup[] = {ID_FILTER, ID_ZOOM_OUT, ID_ZOOM_IN, ID_ZOOM_FIT, ID_ZOOM_FULL};
  for (int i = 0; i < 5; ++i) t.push_back({zoomGroup[i], nav, MIL_NONE, i, 0});
  t.push_back({ID_VIEW_FULLSCREEN, nav, nav, 5, 5});
  const int navGroup[] = {ID_FILE_FIRST, ID_FILE_PREVIOUS, ID_FILE_NEXT, ID_FILE_LAST};
  for (int i = 0; i < 4; ++i) t.push_back({navGroup[i], nav, MIL_NONE, 6 + i, 0});
  const int turnGroup[] = {ID_IMAGE_TURN_LEFT, ID_IMAGE_TURN_RIGHT, ID_IMAGE_MIRROR_HORIZONTAL, ID_IMAGE_MIRROR_VERTICAL};
  for (int i = 0; i < 4; ++i) t.push_back({turnGroup[i], MIL_ROTATE, MIL_NONE, i, 0});
  t.push_back({ID_VIEW_REFRESH, MIL_MARKS, MIL_NONE, 4, 0});
  t.push_back({ID_WINDOW_TOPWINDOW, MIL_MARKS, MIL_MARKS, 3, 3});
  const int filters[] = {ID_FILTER_ALL_MEDIA, ID_FILTER_IMAGE, ID_FILTER_TEXT, ID_FILTER_MOVIE, ID_FILTER_ALL_FILES};
  for (int id : filters) t.push_back({id, MIL_MARKS, MIL_MARKS, 1, 0});
  t.push_back({MENU_ANY_MARKED, MIL_NONE, file, 0, 10});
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
