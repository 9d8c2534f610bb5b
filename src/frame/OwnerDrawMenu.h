#pragma once
// The menus are drawn by the program: icon column, highlight bar, embossed disabled items,
// right-aligned accelerator texts.

class QMenu;
class QToolBar;
class QIcon;

// Makes every item of a pop-up menu drawn by the program.
void PrepareOwnerDraw(QMenu* menu);
// Gives the bar's buttons, in order, their images from a tool-bar bitmap (normal or hot).
void SetToolBarImages(QToolBar* bar, int bitmapId, bool bHot);
