#pragma once
// Pictures for the thumbnails of media files, through FFmpeg's libraries: a video frame from
// about a tenth into the clip, and the cover art that audio files may carry. Safe to call
// from several threads at once; only regular files are opened, and a file that stalls the
// demuxer is given up after a few seconds.

#include <QImage>
#include <QSize>
#include <string>

namespace Video {

// A frame from about 10 % into the clip's first video stream, scaled to fit a square of
// boxSide pixels (never enlarged) with the stream's pixel aspect applied. original receives
// the frame's display size. Null when there is no video stream or nothing decodes.
QImage FrameForThumbnail(const std::string& path, int boxSide, QSize* original = nullptr);

// The embedded cover picture (an attached-picture stream) at its own size; null when the file
// carries none.
QImage EmbeddedCover(const std::string& path);

}  // namespace Video
