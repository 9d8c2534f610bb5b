#include "frame/OwnerDrawMenu.h"

#include <QApplication>
#include <cstdlib>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPalette>

#include "frame/BarImages.h"
#include "frame/MenuStyle.h"

void PrepareOwnerDraw(QMenu* menu) {
  if (!menu) return;
  CMenuStyle* style = CMenuStyle::Instance();
  if (menu->style() != style) menu->setStyle(style);
  for (QAction* a : menu->actions())
    if (QMenu* sub = a->menu(); sub && sub != menu) PrepareOwnerDraw(sub);
}

MenuColours MenuColours::FromPalette(const QPalette& palette) {
  MenuColours c;
  c.highlight = palette.color(QPalette::Active, QPalette::Highlight);
  c.menu = palette.color(QPalette::Active, QPalette::Window);
  c.text = palette.color(QPalette::Active, QPalette::WindowText);
  c.greyText = palette.color(QPalette::Disabled, QPalette::WindowText);
  // Grey text must stay readable on the menu: too faint, it goes half way to the text colour.
  if (std::abs(c.greyText.lightness() - c.menu.lightness()) < 100)
    c.greyText = QColor((c.text.red() + c.menu.red()) / 2, (c.text.green() + c.menu.green()) / 2,
                        (c.text.blue() + c.menu.blue()) / 2);
  c.shadow = palette.color(QPalette::Active, QPalette::Dark);
  c.hilite = palette.color(QPalette::Active, QPalette::Light);
  return c;
}

COwnerDrawMenu& COwnerDrawMenu::Instance() {
  static COwnerDrawMenu instance;
  return instance;
}

MenuItemExtent COwnerDrawMenu::MeasureItem(const QString& text, bool bSeparator, bool bSubMenu, const QFont& font) const {
  MenuTextExtents e;
  if (!bSeparator || bSubMenu) {
    QString label, accel;
    SplitMenuText(text, label, accel, e.bAccel);
    const QFontMetrics fm(font);
    const QSize l = fm.size(Qt::TextSingleLine | Qt::TextShowMnemonic, label);
    e.labelCx = l.width();
    e.labelCy = l.height();
    if (e.bAccel) {
      const QSize a = fm.size(Qt::TextSingleLine, accel);
      e.accelCx = a.width();
      e.accelCy = a.height();
    }
  }
  return MeasureMenuItem(bSeparator, bSubMenu, e);
}

QImage COwnerDrawMenu::MenuImage(MenuImageRef ref, int scale) const {
  if (ref.IsNull()) return {};
  const std::pair key(ref.nList, scale);
  auto it = m_strips.find(key);
  if (it == m_strips.end()) it = m_strips.emplace(key, LoadBitmapStrip(ref.nList, scale)).first;
  return CutMaskedImage(it->second, ref.nImage, MENU_ICON_CX * scale, MENU_KEY_COLOUR);
}

namespace {

void DrawSubMenuArrow(QPainter& p, int cx, int cy, const QColor& colour) {
  const int x = cx - 12;
  const int y = cy / 2;
  const QPointF tri[3] = {QPointF(x, y - 4), QPointF(x + 4, y), QPointF(x, y + 4)};
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.drawPolygon(tri, 3);
}

}  // namespace

QImage COwnerDrawMenu::DrawItem(const MenuDrawItem& item, const QFont& font, const MenuColours& c, qreal dpr) const {
  const int cx = std::max(item.cx, 1);
  const int cy = std::max(item.cy, 1);
  QImage image(QSize(cx, cy) * dpr, QImage::Format_RGB32);
  image.setDevicePixelRatio(dpr);
  image.fill(c.menu);

  if (item.bSeparator && !item.bSubMenu) {
    QPainter p(&image);
    // An etched line along the top of the rectangle (2, 3) - (cx - 2, 4).
    p.fillRect(QRect(2, 3, cx - 4, 1), c.shadow);
    p.fillRect(QRect(2, 4, cx - 4, 1), c.hilite);
    return image;
  }

  const MenuIconChoice icon = m_registry.Lookup(item.nCmd, item.bChecked);
  const bool hasIcon = icon.HasIcon();
  QColor textColour = item.bEnabled ? c.text : c.greyText;

  QPainter p(&image);
  if (item.bSelected) {
    const int left = hasIcon ? MENU_HILITE_LEFT : 0;
    p.fillRect(QRect(left, 0, cx - left, cy), c.highlight);
    if (item.bEnabled) textColour = QColor::fromRgb(InvertRgb(c.text.rgb()));
  }

  if (hasIcon) {
    const QRect box(1, (cy - MENU_ICON_BOX) / 2, MENU_ICON_BOX, MENU_ICON_BOX);
    switch (ChooseMenuIconBox(item.bSelected, item.bEnabled, item.bChecked, icon.bEntryHasBothLists)) {
      case MenuIconBox::Raised: Draw3dRect(p, box, c.hilite, c.shadow); break;
      case MenuIconBox::Sunken: Draw3dRect(p, box, c.shadow, c.hilite); break;
      case MenuIconBox::None: break;
    }
    const QPoint at(2, (cy - 16) / 2);
    if (!item.bEnabled) {
      // Lists that serve both looks hold colour images: reduce them to black on white first.
      QImage source = MenuImage(icon.disabled.IsNull() ? icon.normal : icon.disabled, BitmapScaleFor(dpr));
      if (!source.isNull()) {
        const QSize device = (QSizeF(MENU_ICON_CX, MENU_ICON_CY) * dpr).toSize();
        source = ToEmbossSource(source);
        p.end();
        const QImage scaled = source.size() == device ? source : source.scaled(device);
        DrawEmbossed(image, (QPointF(at) * dpr).toPoint(), scaled);
        p.begin(&image);
      }
    } else {
      const QImage normal = InkInTextColour(MenuImage(icon.normal, BitmapScaleFor(dpr)), textColour);
      if (!normal.isNull()) p.drawImage(QRect(at, QSize(MENU_ICON_CX, MENU_ICON_CY)), normal);
    }
  }

  QString label, accel;
  bool bAccel = false;
  SplitMenuText(item.text, label, accel, bAccel);
  p.setFont(font);
  const int mnemonic = item.bShowMnemonic ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
  const QRect textRect(MENU_TEXT_LEFT, 0, cx - MENU_TEXT_LEFT, cy);
  const QRect accelRect(MENU_TEXT_LEFT, 0, cx - MENU_TEXT_LEFT - MENU_ACCEL_RIGHT_GAP, cy);
  const int flags = Qt::TextSingleLine | Qt::AlignVCenter;
  auto drawTexts = [&](const QPoint& offset, const QColor& colour) {
    p.setPen(colour);
    p.drawText(textRect.translated(offset), flags | Qt::AlignLeft | mnemonic, label);
    if (bAccel) p.drawText(accelRect.translated(offset), flags | Qt::AlignRight, accel);
  };
  if (!item.bEnabled && !item.bSelected) drawTexts(QPoint(1, 1), Qt::white);
  drawTexts(QPoint(0, 0), textColour);
  if (item.bSubMenu) DrawSubMenuArrow(p, cx, cy, textColour);
  return image;
}
