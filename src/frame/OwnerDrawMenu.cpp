#include "frame/OwnerDrawMenu.h"

void PrepareOwnerDraw(QMenu* menu) {}
void SetToolBarImages(QToolBar* bar, int bitmapId, bool bHot) {}
