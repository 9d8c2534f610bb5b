#include "thumbs/ThumbnailJob.h"

#include <algorithm>
#include <functional>

#include "app/FileTypes.h"
#include "image/IconFile.h"
#include "platform/thumbcache/ThumbnailCache.h"
#include "platform/video/VideoThumbnail.h"
#include "thumbs/ThumbnailPool.h"

namespace {

// A picture made for the cache: fitted into the cache's square, with the original's size.
struct Made {
  QImage picture;
  QSize original;
};

QImage ToCellSize(const QImage& picture, QSize size) {
  if (picture.isNull() || size.isEmpty()) return {};
  QImage cell = picture.size() == size ? picture : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QImage::Format target = cell.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  if (cell.format() != target) cell.convertTo(target);
  return cell;
}

// A current cached thumbnail, or one made and stored; the size it is shown at comes from the
// original's size (the cache keeps only an approximation of the shape).
ThumbnailResult CachedOrMade(const ThumbnailRequest& request, const std::function<QSize(QSize cached, QSize keys)>& originalOfCached,
                             const std::function<Made(int flavour)>& make) {
  ThumbnailResult result;
  ThumbCache::FileStamp stamp;
  if (!ThumbCache::StampFile(request.path, stamp)) return result;
  const GridMetrics& m = request.metrics;
  const int flavour = ThumbCache::FlavourFor(std::max(m.thumbWidth, m.thumbHeight));
  const bool cache = request.useCache && ThumbCache::MayStore(request.path);
  if (cache) {
    QSize keys;
    const QImage cached = ThumbCache::Lookup(stamp, flavour, &keys);
    if (!cached.isNull()) {
      const QSize original = originalOfCached(cached.size(), keys);
      if (original.isValid() && !original.isEmpty()) {
        result.picture = ToCellSize(cached, ThumbnailSize(original.width(), original.height(), m));
        result.width = original.width();
        result.height = original.height();
        result.cached = !result.picture.isNull();
        if (result.cached) return result;
      }
    }
    if (ThumbCache::HasFailed(stamp)) return result;
  }
  const Made made = make(flavour);
  if (made.picture.isNull() || made.original.isEmpty()) {
    if (cache) ThumbCache::RecordFailure(stamp);
    return result;
  }
  if (cache) ThumbCache::Store(stamp, flavour, made.picture, std::string(), made.original);
  result.picture = ToCellSize(made.picture, ThumbnailSize(made.original.width(), made.original.height(), m));
  result.width = made.original.width();
  result.height = made.original.height();
  return result;
}

// The memory a decode of the file will take at most, from what its header says.
size_t DecodeCost(const Imaging::Preview& probe, long long fileBytes) {
  const size_t file = size_t(std::max(0LL, fileBytes));
  if (probe.width <= 0 || probe.height <= 0) return file * 4;
  const size_t pixels = size_t(probe.width) * size_t(probe.height);
  // A reduced decode needs an eighth of each side, give or take.
  return file + (probe.reducedDecode ? pixels / 16 : pixels * 4);
}

ThumbnailResult PictureThumbnail(const ThumbnailRequest& request, CMemoryBudget* budget) {
  const Imaging::Preview probe = Imaging::ProbeFile(request.path);
  Imaging::PixelFormat format = probe.format;
  ThumbnailResult result = CachedOrMade(
      request,
      // A cached thumbnail serves only when the header says what the picture is.
      [&](QSize, QSize) { return probe.width > 0 ? QSize(probe.width, probe.height) : QSize(); },
      [&](int flavour) {
        ThumbCache::FileStamp stamp;
        ThumbCache::StampFile(request.path, stamp);
        CMemoryBudget::Hold hold(budget, DecodeCost(probe, stamp.size));
        const Imaging::Preview preview = Imaging::PreviewFromFile(request.path, flavour);
        format = preview.format;
        return Made{preview.picture, QSize(preview.width, preview.height)};
      });
  if (result.picture.isNull()) return ThumbnailResult();  // reads as 0 x 0, undecodable
  result.format = format;
  return result;
}

ThumbnailResult MediaThumbnail(const ThumbnailRequest& request, bool video) {
  ThumbnailResult result = CachedOrMade(
      request, [](QSize cached, QSize keys) { return keys.isValid() ? keys : cached; },
      [&](int flavour) {
        Made made;
        if (video) {
          made.picture = Video::FrameForThumbnail(request.path, flavour, &made.original);
          // A clip without pictures may still carry a cover.
          if (made.picture.isNull()) made.picture = Video::EmbeddedCover(request.path);
        } else {
          made.picture = Video::EmbeddedCover(request.path);
        }
        if (!made.picture.isNull() && made.original.isEmpty()) made.original = made.picture.size();
        if (made.picture.width() > flavour || made.picture.height() > flavour)
          made.picture = made.picture.scaled(flavour, flavour, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return made;
      });
  result.useShellIcon = result.picture.isNull();
  return result;
}

}  // namespace

bool HasOwnPicture(uint32_t kind) {
  return kind == FT_IMAGE || (kind & (FT_GIF | FT_ICON | FT_MOVIE | FT_AUDIO)) != 0;
}

ThumbnailResult MakeThumbnailPicture(const ThumbnailRequest& request, CMemoryBudget* budget) {
  const uint32_t kind = request.kind;
  if (kind == FT_IMAGE || (kind & FT_GIF)) return PictureThumbnail(request, budget);
  if (kind & FT_ICON) {
    ThumbnailResult result;
    const QImage icon = LoadIconFile(request.path);
    if (icon.isNull()) return result;
    result.width = icon.width();
    result.height = icon.height();
    result.format = Imaging::PixelFormat::ARGB32;
    result.picture = ToCellSize(icon, ThumbnailSize(icon.width(), icon.height(), request.metrics));
    return result;
  }
  if (kind & FT_MOVIE) return MediaThumbnail(request, true);
  if (kind & FT_AUDIO) return MediaThumbnail(request, false);
  ThumbnailResult result;
  result.useShellIcon = true;
  return result;
}
