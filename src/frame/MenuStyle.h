#pragma once
// The style every pop-up menu gets from PrepareOwnerDraw: it hands the measure and draw
// requests of menu items to COwnerDrawMenu and leaves everything else to the application
// style.

#include <QProxyStyle>

class QMenu;

class CMenuStyle : public QProxyStyle {
  Q_OBJECT
public:
  static CMenuStyle* Instance();

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;

  // The widest accelerator text of the menu, as the menu itself measures it.
  static int WidestAccelerator(const QMenu* menu);

private:
  CMenuStyle();
};
