#include "thumbs/ThumbnailItem.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPalette>

#include "app/FileTypes.h"
#include "app/FolderItems.h"
#include "image/IconFile.h"
#include "platform/codepage/CodePage.h"
#include "platform/fileio/RegularFile.h"
#include "thumbs/FolderView.h"
#include "thumbs/ThumbnailGrid.h"

namespace {

// The size the shell's large icons are shown at.
constexpr int LARGE_ICON_SIZE = 32;

// A one-pixel 3-D rectangle: top and left edges in one colour, right and bottom in the other.
void Draw3dRect(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  if (r.width() <= 0 || r.height() <= 0) return;
  painter.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
  painter.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
  painter.fillRect(QRect(r.left() + r.width() - 1, r.top(), 1, r.height()), bottomRight);
  painter.fillRect(QRect(r.left(), r.top() + r.height() - 1, r.width(), 1), bottomRight);
}

// One line of text, centred, cut with an ellipsis at the end when it is too wide.
void DrawCentredLine(QPainter& painter, const QRect& r, const std::string& text) {
  QString line = CodePage::ToQString(text);
  line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  const QString shown = painter.fontMetrics().elidedText(line, Qt::ElideRight, r.width());
  painter.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, shown);
}

Imaging::CImage ImageFromShellIcon(const QIcon& icon) {
  if (icon.isNull()) return Imaging::CImage();
  const QImage picture = icon.pixmap(QSize(LARGE_ICON_SIZE, LARGE_ICON_SIZE), 1.0).toImage();
  if (picture.isNull()) return Imaging::CImage();
  return Imaging::CImage::FromIcon(picture);
}

}  // namespace

CellColours CellColours::FromSystem() {
  const QPalette palette = QApplication::palette();
  CellColours c;
  c.crNoLongerHot = QColor(168, 168, 168);
  c.crHot = palette.color(QPalette::Active, QPalette::Button);
  c.crCaption = palette.color(QPalette::Active, QPalette::Light);
  c.crCaptionHot = QColor(128, 128, 128);
  c.crLight = palette.color(QPalette::Active, QPalette::Light);
  c.crDark = QColor(0, 0, 0);
  c.crCaptionLight = palette.color(QPalette::Active, QPalette::Light);
  c.crCaptionDark = QColor(0, 0, 0);
  c.crText = QColor(0, 0, 0);
  // Text on a palette colour takes the palette's text colour for it (black in a light
  // palette), so it stays readable on a dark one.
  c.crCaptionText = palette.color(QPalette::Active, QPalette::ButtonText);
  c.crFaceText = palette.color(QPalette::Active, QPalette::ButtonText);
  c.crTextHot = QColor(255, 255, 255);
  return c;
}

CThumbnailItem::CThumbnailItem(CFolderView* pView, FolderItem* pItem, const CellColours* pColours,
                               const GridMetrics& metrics)
    : m_pItem(pItem), m_metrics(metrics), m_pView(pView), m_pColours(pColours) {}

bool CThumbnailItem::ShowsDescription() const { return m_nFileKind == FT_IMAGE || (m_nFileKind & FT_GIF) != 0; }

void CThumbnailItem::ClassifyEntry() {
  if (m_bClassified) return;
  const std::string& path = m_pItem->szPath;
  m_nFileKind = GetFileKind(path);
  // A folder, pipe or device whose name ends like an image or a clip shows its shell icon;
  // only a regular file is read for a picture.
  if (HasOwnPicture(m_nFileKind) && IsSpecialFile(path)) m_nFileKind = 0;
  m_bClassified = true;
}

bool CThumbnailItem::NeedsWorker() {
  ClassifyEntry();
  return HasOwnPicture(m_nFileKind);
}

ThumbnailRequest CThumbnailItem::Request() const {
  ThumbnailRequest request;
  request.path = m_pItem->szPath;
  request.kind = m_nFileKind;
  request.metrics = m_metrics;
  return request;
}

void CThumbnailItem::MakeThumbnail() {
  if (m_pThumb) return;
  if (NeedsWorker()) ApplyResult(MakeThumbnailPicture(Request()));
  else MakeFromShellIcon();
}

void CThumbnailItem::MakeFromShellIcon() {
  const Imaging::CImage icon = ImageFromShellIcon(m_pItem->hIcon);
  const QSize size = ThumbnailSize(icon.Width(), icon.Height(), m_metrics);
  m_pThumb = std::make_unique<Imaging::CImage>(icon.Thumbnail(size.width(), size.height()));
  if (m_nFileKind & FT_IMAGE)
    m_strInfo = m_pThumb->IsEmpty() ? GetImageInfoText(Imaging::CImage()) : GetImageInfoText(icon);
}

void CThumbnailItem::ApplyResult(const ThumbnailResult& result) {
  if (m_pThumb) return;
  ClassifyEntry();
  if (result.useShellIcon) {
    MakeFromShellIcon();
    return;
  }
  m_bCached = result.cached;
  m_pThumb = std::make_unique<Imaging::CImage>(
      result.picture.isNull() ? Imaging::CImage() : Imaging::CImage::FromQImage(result.picture, result.format));
  if (m_nFileKind & FT_IMAGE) {
    // A header that promised a picture the decoder could not deliver reads as undecodable.
    m_strInfo = m_pThumb->IsEmpty() ? GetImageInfoText(Imaging::CImage())
                                    : GetImageInfoText(result.width, result.height, result.format);
  }
}

void CThumbnailItem::DrawCell(QPainter& painter, const QFont& captionFont) {
  if (!m_pView || !m_rcCell.intersects(m_pView->viewport()->rect())) return;
  // Pictures arrive from the thumbnail threads; until then the cell shows its caption only.
  if (!m_pThumb && !NeedsWorker()) MakeFromShellIcon();

  const CellColours& c = *m_pColours;
  const CellRects r = CellRectsAt(m_rcCell.topLeft(), m_metrics);
  const bool hot = m_nState == STATE_HOT;
  painter.setFont(captionFont);

  Draw3dRect(painter, r.frame, c.crLight, c.crDark);
  if (m_nState == STATE_HOT) painter.fillRect(r.interior, c.crHot);
  else if (m_nState == STATE_NO_LONGER_HOT) painter.fillRect(r.interior, c.crNoLongerHot);

  if (hot) {
    painter.fillRect(r.caption, c.crCaptionHot);
    Draw3dRect(painter, r.caption, c.crCaptionLight, c.crCaptionDark);
  } else {
    painter.fillRect(r.caption, c.crCaption);
    Draw3dRect(painter, r.caption, c.crDark, c.crLight);
  }
  painter.setPen(hot ? c.crTextHot : c.crCaptionText);
  DrawCentredLine(painter, r.captionText, m_pItem->szName);
  painter.setPen(hot ? c.crFaceText : c.crText);

  const bool described = ShowsDescription();
  if (described) DrawCentredLine(painter, r.description, m_strInfo);

  if (!m_pThumb || m_pThumb->IsEmpty()) return;
  const QSize size(m_pThumb->Width(), m_pThumb->Height());
  const QPointF pos = ThumbnailPosition(r.picture, size);
  const QPoint at(static_cast<int>(pos.x()), static_cast<int>(pos.y()));
  if (described) {
    const QRect around(at.x() - 1, at.y() - 1, size.width() + 2, size.height() + 2);
    if (hot) Draw3dRect(painter, around, c.crLight, c.crDark);
    else Draw3dRect(painter, around, c.crDark, c.crLight);
  }
  m_pThumb->Draw(painter, QRectF(at, size), QRectF(QPointF(0, 0), size));
}

void CThumbnailItem::RedrawCell() {
  if (m_pView && m_rcCell.intersects(m_pView->viewport()->rect())) m_pView->viewport()->repaint(m_rcCell);
}
