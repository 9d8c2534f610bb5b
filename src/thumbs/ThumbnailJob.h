#pragma once
// Making one cell's thumbnail picture away from the widgets: from the desktop's thumbnail
// cache when it holds a current one, else decoded (pictures, icon files, a video frame, an
// audio file's cover) and stored in the cache for the next visit. Runs on any thread; touches
// no widget, pixmap or icon theme.

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/imaging/Image.h"
#include "thumbs/ThumbnailGrid.h"

class CMemoryBudget;

struct ThumbnailRequest {
  std::string path;
  uint32_t kind = 0;  // the entry's kind word (0 for folders)
  GridMetrics metrics;
  bool useCache = true;
};

struct ThumbnailResult {
  QImage picture;  // the thumbnail at its size in the cell; null when there is none
  // The whole picture's size and format, for the description line (pictures only).
  int width = 0;
  int height = 0;
  Imaging::PixelFormat format = Imaging::PixelFormat::Undefined;
  bool cached = false;        // read from the thumbnail cache
  bool useShellIcon = false;  // no picture of its own: the cell shows the entry's shell icon
};

// Whether the entry's thumbnail is made by MakeThumbnailPicture (the others show their shell
// icon, which only the user-interface thread can draw).
bool HasOwnPicture(uint32_t kind);

// Makes the thumbnail picture. A budget, when given, bounds the memory of the decodes that run
// at the same time.
ThumbnailResult MakeThumbnailPicture(const ThumbnailRequest& request, CMemoryBudget* budget = nullptr);
