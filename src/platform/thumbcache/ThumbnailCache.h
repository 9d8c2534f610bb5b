#pragma once
// The desktop's shared thumbnail cache (the freedesktop Thumbnail Managing Standard), kept
// under $XDG_CACHE_HOME/thumbnails and shared with the file managers and other viewers.
//
// A thumbnail is a PNG named by the MD5 of the file's URI, in a folder per size (normal 128,
// large 256, x-large 512, xx-large 1024 pixels), carrying the file's URI, modification time
// and size; it is valid only while those still match the file. Files that could not be
// thumbnailed are remembered under fail/<program>-<version>/ so they are not tried again.
// Every function may be called from any thread.

#include <QImage>
#include <QSize>
#include <string>

namespace ThumbCache {

// What identifies a file's current content to the cache.
struct FileStamp {
  std::string uri;      // file:///... with the path's bytes percent-encoded
  long long mtime = 0;  // modification time, whole seconds
  long long size = 0;   // bytes
};

// Stamps a regular file; false for anything else (missing, folder, FIFO, device).
bool StampFile(const std::string& path, FileStamp& stamp);

// The file URI of an absolute byte path.
std::string FileUri(const std::string& path);

// The cache's root: $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails.
std::string CacheRoot();

// The size of the cache folder that holds thumbnails for a box of this many pixels (its longer
// side): 128 up to 128 pixels, then 256, 512, 1024.
int FlavourFor(int boxSide);

// The path of a thumbnail of that flavour (128, 256, 512 or 1024) for a URI.
std::string ThumbnailPath(const std::string& uri, int flavour);

// A valid thumbnail of the file from the folder of this flavour or a larger one; null when
// there is none, or when what is there is damaged or belongs to another version of the file.
// original receives the picture's own size when the thumbnail records it.
QImage Lookup(const FileStamp& stamp, int flavour, QSize* original = nullptr);

// Whether thumbnails of this file may be stored: never for the cache's own files.
bool MayStore(const std::string& path);

// Stores a thumbnail (scaled to fit the flavour's square when larger) with the file's keys:
// written to a temporary file and renamed into place, mode 0600 in folders of mode 0700.
// False when it could not be written (nothing is left behind then).
bool Store(const FileStamp& stamp, int flavour, const QImage& picture, const std::string& mimeType, QSize original);

// Failures of this program's version for the file's current content.
bool HasFailed(const FileStamp& stamp);
bool RecordFailure(const FileStamp& stamp);

}  // namespace ThumbCache
