#pragma once
// One cell of the folder grid: an entry of the folder item list, its thumbnail (made once,
// on first need) and its hover state.

#include <QColor>
#include <QRect>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/imaging/Image.h"
#include "thumbs/ThumbnailJob.h"

class QPainter;
class QFont;
class CFolderView;
struct FolderItem;

// The colours a cell is drawn with, read from the system palette when a folder is built.
struct CellColours {
  QColor crNoLongerHot;      // interior of a cell that is no longer hot
  QColor crHot;              // interior of a hot cell (button face)
  QColor crCaption;          // caption band, not hot (button highlight)
  QColor crCaptionHot;       // caption band, hot
  QColor crLight;            // light edge (button highlight)
  QColor crDark;             // dark edge
  QColor crCaptionLight;     // light edge of a hot caption
  QColor crCaptionDark;      // dark edge of a hot caption
  QColor crText;             // description text on the grey interior
  QColor crCaptionText;      // caption text, not hot (button text, on the button highlight)
  QColor crFaceText;         // description text on a hot interior (button text, on the face)
  QColor crTextHot;          // caption text, hot
  static CellColours FromSystem();
};

class CThumbnailItem {
public:
  enum State : int32_t { STATE_NEVER_HOT = 0, STATE_HOT = 1, STATE_NO_LONGER_HOT = 2 };

  CThumbnailItem(CFolderView* pView, FolderItem* pItem, const CellColours* pColours,
                 const GridMetrics& metrics = GridMetrics());

  // Decodes the entry into a picture that fits the thumbnail box; also records its
  // description when it is an image. Runs once: later calls keep the first result.
  void MakeThumbnail();
  // The work of MakeThumbnail that can run on another thread; false for entries that show their
  // shell icon (made at once on this thread instead).
  bool NeedsWorker();
  ThumbnailRequest Request() const;
  // Takes a result made on another thread, as MakeThumbnail would have made it.
  void ApplyResult(const ThumbnailResult& result);
  // Draws the cell at m_rcCell; cells outside the client area are neither drawn nor made.
  void DrawCell(QPainter& painter, const QFont& captionFont);
  // Redraws this one cell at once.
  void RedrawCell();

  bool HasThumbnail() const { return m_pThumb != nullptr; }
  // The thumbnail was read from the desktop's thumbnail cache.
  bool IsCached() const { return m_bCached; }
  // True for plain images and GIFs: the kinds that show a description line and a frame.
  bool ShowsDescription() const;

  int32_t m_nState = STATE_NEVER_HOT;
  std::unique_ptr<Imaging::CImage> m_pThumb;  // null until made; empty when nothing could be decoded
  std::string m_strInfo;
  uint32_t m_nFileKind = 0;
  FolderItem* m_pItem;
  QRect m_rcCell;

private:
  void ClassifyEntry();
  void MakeFromShellIcon();

  GridMetrics m_metrics;
  bool m_bClassified = false;
  bool m_bCached = false;
  CFolderView* m_pView;
  const CellColours* m_pColours;
};
