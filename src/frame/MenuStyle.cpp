#include "frame/MenuStyle.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include "frame/OwnerDrawMenu.h"

CMenuStyle::CMenuStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
  setParent(qApp);
}

CMenuStyle* CMenuStyle::Instance() {
  static QPointer<CMenuStyle> instance;
  if (!instance) instance = new CMenuStyle;
  return instance;
}

int CMenuStyle::WidestAccelerator(const QMenu* menu) {
  int widest = 0;
  const QFontMetrics fm = menu->fontMetrics();
  for (const QAction* a : menu->actions()) {
    if (!a->isVisible() || a->isSeparator()) continue;
    const QString text = a->text();
    const qsizetype tab = text.indexOf(u'\t');
    if (tab >= 0) widest = std::max(widest, fm.horizontalAdvance(text.mid(tab + 1)));
  }
  return widest;
}

QSize CMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  const auto* menu = qobject_cast<const QMenu*>(widget);
  if (type != CT_MenuItem || !item || !menu) return QProxyStyle::sizeFromContents(type, option, size, widget);
  const MenuItemExtent e = COwnerDrawMenu::Instance().MeasureItem(
      item->text, item->menuItemType == QStyleOptionMenuItem::Separator,
      item->menuItemType == QStyleOptionMenuItem::SubMenu, item->font);
  // The menu adds the widest accelerator to the column itself; the item width already has it.
  const int cx = e.cx + (item->menuItemType == QStyleOptionMenuItem::Separator ? 0 : MENU_SYSTEM_EXTRA_CX);
  return {std::max(1, cx - WidestAccelerator(menu)), e.cy};
}

void CMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  const auto* menu = qobject_cast<const QMenu*>(widget);
  if (element != CE_MenuItem || !item || !menu) return QProxyStyle::drawControl(element, option, painter, widget);

  MenuDrawItem d;
  if (const QAction* a = menu->actionAt(item->rect.center())) d.nCmd = a->data().isValid() ? a->data().toInt() : 0;
  d.text = item->text;
  d.bSeparator = item->menuItemType == QStyleOptionMenuItem::Separator;
  d.bSubMenu = item->menuItemType == QStyleOptionMenuItem::SubMenu;
  d.bSelected = item->state & State_Selected;
  d.bEnabled = item->state & State_Enabled;
  d.bChecked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
  d.bShowMnemonic = proxy()->styleHint(SH_UnderlineShortcut, option, widget);
  d.cx = item->rect.width();
  d.cy = item->rect.height();
  const QImage image = COwnerDrawMenu::Instance().DrawItem(d, item->font, MenuColours::FromPalette(item->palette),
                                                            painter->device()->devicePixelRatioF());
  painter->drawImage(item->rect.topLeft(), image);
}

void CMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
  if (!qobject_cast<const QMenu*>(widget)) return QProxyStyle::drawPrimitive(element, option, painter, widget);
  const MenuColours c = MenuColours::FromPalette(option->palette);
  switch (element) {
    case PE_PanelMenu: painter->fillRect(option->rect, c.menu); return;
    case PE_FrameMenu: {
      // A raised two-pixel border.
      const QRect r = option->rect;
      Draw3dRect(*painter, r, c.menu, option->palette.color(QPalette::Shadow));
      Draw3dRect(*painter, r.adjusted(1, 1, -1, -1), c.hilite, c.shadow);
      return;
    }
    default: return QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
}

int CMenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const {
  // Disabled items take the highlight too, with grey text on it.
  if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int CMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  if (qobject_cast<const QMenu*>(widget)) {
    switch (metric) {
      case PM_MenuPanelWidth: return 2;
      case PM_MenuHMargin: return 1;
      case PM_MenuVMargin: return 1;
      default: break;
    }
  }
  return QProxyStyle::pixelMetric(metric, option, widget);
}
