#pragma once
// How the program's menus measure and draw their items, kept apart from any widget: item
// sizes, the icon box, the text colours and the command-to-image tables.

#include <QString>
#include <vector>

// Size of one menu item in pixels.
struct MenuItemExtent {
  int cx = 0;
  int cy = 0;
  bool operator==(const MenuItemExtent&) const = default;
};

inline constexpr int MENU_SEPARATOR_CX = 26;
inline constexpr int MENU_SEPARATOR_CY = 9;
inline constexpr int MENU_MIN_ITEM_CY = 20;
// The icon column: the highlight starts at x = 20, the label at x = 22.
inline constexpr int MENU_HILITE_LEFT = 20;
inline constexpr int MENU_TEXT_LEFT = 22;
// The accelerator text ends this far from the right edge (room for the sub-menu arrow).
inline constexpr int MENU_ACCEL_RIGHT_GAP = 24;
inline constexpr int MENU_ICON_BOX = 19;
// What the window system adds to a measured item: the width of a check mark, less one.
inline constexpr int MENU_SYSTEM_EXTRA_CX = 12;
inline constexpr int MENU_ICON_CX = 16;
inline constexpr int MENU_ICON_CY = 15;

// The text extents of an item: the label (before the first tab) and, when present, the
// accelerator text (after it).
struct MenuTextExtents {
  int labelCx = 0;
  int labelCy = 0;
  bool bAccel = false;
  int accelCx = 0;
  int accelCy = 0;
};
MenuItemExtent MeasureMenuItem(bool bSeparator, bool bSubMenu, const MenuTextExtents& text);

// Splits "label\taccelerator" at the first tab; bAccel tells whether there was one.
void SplitMenuText(const QString& text, QString& label, QString& accel, bool& bAccel);

enum class MenuIconBox { None, Raised, Sunken };
// The 19 x 19 box around an item's icon.
MenuIconBox ChooseMenuIconBox(bool bSelected, bool bEnabled, bool bChecked, bool bEntryHasBothLists);

// Text colour on the highlight: the menu text colour with its 24 colour bits inverted.
unsigned InvertRgb(unsigned rgb);

// The menu image lists (bitmap numbers).
enum MenuImageList : int {
  MIL_NONE = 0,
  MIL_NAV = 181,          // navigation and image group
  MIL_FILE = 183,         // file and edit group
  MIL_MARKS = 185,        // 0 bullet, 1 blank, 2 folders, 3 padlock, 4 refresh
  MIL_FILE_EMBOSS = 201,  // sources of the disabled look
  MIL_NAV_EMBOSS = 202,
  MIL_ROTATE = 225,
};
// Number of 16 x 15 images in each list.
int MenuImageCount(int nList);
const std::vector<int>& MenuImageLists();

// One row of a command-to-image table.
struct MenuImageEntry {
  int nCmd;
  int nList;
  int nMarkedList;
  int nImage;
  int nMarkedImage;
};
inline constexpr int MENU_ANY_MARKED = -1;  // the entry for marked items without an own entry
// The two tables: the normal look and the source of the disabled look (same commands, same order).
const std::vector<MenuImageEntry>& MenuImageTable(bool bDisabledLook);

// An image of a list; nList MIL_NONE means no image.
struct MenuImageRef {
  int nList = MIL_NONE;
  int nImage = 0;
  bool IsNull() const { return nList == MIL_NONE; }
  bool operator==(const MenuImageRef&) const = default;
};

// The icons of one item, looked up in the registered lists.
struct MenuIconChoice {
  MenuImageRef normal;    // drawn when enabled
  MenuImageRef disabled;  // embossed when disabled
  bool bEntryHasBothLists = false;
  bool HasIcon() const { return !normal.IsNull() || !disabled.IsNull(); }
};

// The registered command-to-image lists: each table's entries once per command.
class CMenuImageRegistry {
public:
  // Registers the two tables, normal and disabled look.
  CMenuImageRegistry();
  MenuIconChoice Lookup(int nCmd, bool bChecked) const;

private:
  static void Register(std::vector<MenuImageEntry>& list, const std::vector<MenuImageEntry>& table);
  std::vector<MenuImageEntry> m_normal;
  std::vector<MenuImageEntry> m_disabled;
};
