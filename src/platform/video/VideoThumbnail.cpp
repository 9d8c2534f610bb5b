#include "platform/video/VideoThumbnail.h"

#include <chrono>
#include <cmath>
#include <memory>

#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "platform/imaging/Image.h"

namespace Video {
namespace {

// A file that keeps the demuxer busy longer than this gets no thumbnail.
constexpr auto TIME_LIMIT = std::chrono::seconds(5);
// Frames decoded after the seek point at most, looking for the wanted time.
constexpr int MAX_FRAMES_AFTER_SEEK = 250;
constexpr double POSITION = 0.10;

struct Deadline {
  std::chrono::steady_clock::time_point end;
};

int Interrupt(void* opaque) {
  return std::chrono::steady_clock::now() > static_cast<Deadline*>(opaque)->end ? 1 : 0;
}

struct InputCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Input Open(const std::string& path, Deadline& deadline) {
  if (!IsRegularFile(path)) return nullptr;
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) return nullptr;
  raw->interrupt_callback.callback = Interrupt;
  raw->interrupt_callback.opaque = &deadline;
  // The path is handed over as a file, never as a URL or protocol name it may look like.
  const std::string url = "file:" + path;
  // A playlist inside the file may name other files, but never a network address.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const int opened = avformat_open_input(&raw, url.c_str(), nullptr, &options);  // frees raw on failure
  av_dict_free(&options);
  if (opened < 0) return nullptr;
  Input input(raw);
  if (avformat_find_stream_info(input.get(), nullptr) < 0) return nullptr;
  return input;
}

QSize FitInSquare(QSize size, int side) {
  if (size.width() <= 0 || size.height() <= 0 || side <= 0) return {};
  if (size.width() <= side && size.height() <= side) return size;
  return size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage Convert(const AVFrame* frame, QSize target) {
  SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), target.width(),
                                   target.height(), AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr);
  if (!sws) return {};
  QImage image(target, QImage::Format_ARGB32);
  if (image.isNull()) {
    sws_freeContext(sws);
    return {};
  }
  uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
  int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
  const int rows = sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
  sws_freeContext(sws);
  if (rows <= 0) return {};
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QImage FrameForThumbnail(const std::string& path, int boxSide, QSize* original) {
  Deadline deadline{std::chrono::steady_clock::now() + TIME_LIMIT};
  Input input = Open(path, deadline);
  if (!input) return {};
  const AVCodec* decoder = nullptr;
  const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (index < 0 || !decoder) return {};
  AVStream* stream = input->streams[index];
  if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) return {};

  std::unique_ptr<AVCodecContext, CodecCloser> codec(avcodec_alloc_context3(decoder));
  if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0) return {};
  codec->thread_count = 1;  // the caller already runs one of these per core
  if (avcodec_open2(codec.get(), decoder, nullptr) < 0) return {};

  // The wanted time in the stream's time base.
  int64_t target = AV_NOPTS_VALUE;
  if (stream->duration > 0) {
    target = (stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0) + int64_t(stream->duration * POSITION);
  } else if (input->duration > 0) {
    target = av_rescale_q(int64_t(input->duration * POSITION), AVRational{1, AV_TIME_BASE}, stream->time_base);
  }
  bool sought = false;
  if (target != AV_NOPTS_VALUE && target > 0)
    sought = av_seek_frame(input.get(), index, target, AVSEEK_FLAG_BACKWARD) >= 0;
  if (!sought) {
    target = AV_NOPTS_VALUE;
    av_seek_frame(input.get(), index, 0, AVSEEK_FLAG_BACKWARD);
  }

  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  std::unique_ptr<AVFrame, FrameFreer> kept(av_frame_alloc());
  if (!packet || !frame || !kept) return {};
  bool haveFrame = false;
  int frames = 0;
  bool done = false;
  bool draining = false;
  while (!done) {
    if (!draining) {
      const int read = av_read_frame(input.get(), packet.get());
      if (read < 0) {
        draining = true;
        avcodec_send_packet(codec.get(), nullptr);
      } else {
        if (packet->stream_index == index) avcodec_send_packet(codec.get(), packet.get());
        av_packet_unref(packet.get());
      }
    }
    while (true) {
      const int got = avcodec_receive_frame(codec.get(), frame.get());
      if (got == AVERROR(EAGAIN)) break;
      if (got < 0) {
        done = true;
        break;
      }
      av_frame_unref(kept.get());
      av_frame_move_ref(kept.get(), frame.get());
      haveFrame = true;
      ++frames;
      const int64_t pts = kept->best_effort_timestamp;
      if (target == AV_NOPTS_VALUE || pts == AV_NOPTS_VALUE || pts >= target || frames >= MAX_FRAMES_AFTER_SEEK) {
        done = true;
        break;
      }
    }
    if (draining && !done) break;
  }
  if (!haveFrame || kept->width <= 0 || kept->height <= 0) return {};

  QSize display(kept->width, kept->height);
  const AVRational sar = av_guess_sample_aspect_ratio(input.get(), stream, kept.get());
  if (sar.num > 0 && sar.den > 0 && sar.num != sar.den)
    display.setWidth(std::max(1, int(std::lround(double(kept->width) * sar.num / sar.den))));
  if (original) *original = display;
  const QSize target2 = FitInSquare(display, boxSide);
  if (target2.isEmpty()) return {};
  return Convert(kept.get(), target2);
}

QImage EmbeddedCover(const std::string& path) {
  Deadline deadline{std::chrono::steady_clock::now() + TIME_LIMIT};
  Input input = Open(path, deadline);
  if (!input) return {};
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* stream = input->streams[i];
    if (!(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) || stream->attached_pic.size <= 0) continue;
    const Imaging::CImage cover =
        Imaging::CImage::FromMemory(stream->attached_pic.data, size_t(stream->attached_pic.size));
    if (!cover.IsEmpty()) return cover.Picture();
  }
  return {};
}

}  // namespace Video
