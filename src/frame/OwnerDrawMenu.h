#pragma once
// The menus are drawn by the program: icon column, highlight bar, embossed disabled items,
// right-aligned accelerator texts.

#include <QColor>
#include <QImage>
#include <QString>
#include <map>

#include "frame/BarImages.h"
#include "frame/MenuStyleRules.h"

class QMenu;
class QToolBar;
class QFont;
class QPalette;
class QPainter;
class QRect;

// Makes every item of a pop-up menu (and of its sub-menus) drawn by the program.
void PrepareOwnerDraw(QMenu* menu);
// Gives the bar's buttons, in order, their images from a tool-bar bitmap (normal or hot).
void SetToolBarImages(QToolBar* bar, int bitmapId, bool bHot);


// The colours a menu is drawn with, read from the palette before each measure and draw.
struct MenuColours {
  QColor highlight;
  QColor menu;
  QColor text;
  QColor greyText;
  QColor shadow;
  QColor hilite;
  static MenuColours FromPalette(const QPalette& palette);
};

// One draw request: an item of the given size and state.
struct MenuDrawItem {
  int nCmd = 0;
  QString text;  // "label\taccelerator"
  bool bSeparator = false;
  bool bSubMenu = false;
  bool bSelected = false;
  bool bEnabled = true;
  bool bChecked = false;
  bool bShowMnemonic = true;
  int cx = 0;
  int cy = 0;
};

class COwnerDrawMenu {
public:
  static COwnerDrawMenu& Instance();

  MenuItemExtent MeasureItem(const QString& text, bool bSeparator, bool bSubMenu, const QFont& font) const;
  // The item drawn into an off-screen image of its size (device pixel ratio dpr).
  QImage DrawItem(const MenuDrawItem& item, const QFont& font, const MenuColours& colours, qreal dpr = 1.0) const;

  MenuIconChoice LookupIcon(int nCmd, bool bChecked) const { return m_registry.Lookup(nCmd, bChecked); }
  // A 16 x 15 menu image with its magenta background transparent, drawn at scale 1 or 2
  // (device pixel ratio 2); null when missing.
  QImage MenuImage(MenuImageRef ref, int scale = 1) const;

private:
  CMenuImageRegistry m_registry;
  mutable std::map<std::pair<int, int>, QImage> m_strips;  // by list and scale
};
