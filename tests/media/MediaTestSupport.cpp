#include "MediaTestSupport.h"

#include <QProcess>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <vector>

namespace test {

namespace {
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
}  // namespace

std::string WriteWav(const std::string& path, int milliseconds, int rate) {
  const uint32_t samples = static_cast<uint32_t>(static_cast<long long>(rate) * milliseconds / 1000);
  std::string s = "RIFF";
  Put32(s, 36 + samples * 2);
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);
  Put16(s, 1);
  Put32(s, rate);
  Put32(s, rate * 2);
  Put16(s, 2);
  Put16(s, 16);
  s += "data";
  Put32(s, samples * 2);
  for (uint32_t i = 0; i < samples; ++i)
    Put16(s, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate))));
  std::ofstream(path, std::ios::binary) << s;
  return path;
}

std::string MakeClip(const std::string& path, int seconds) {
  const bool avi = path.size() > 4 && path.compare(path.size() - 4, 4, ".avi") == 0;
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t",
                          QString::number(seconds), "-c:v", avi ? "mpeg4" : "mpeg1video", QString::fromLocal8Bit(path.c_str())});
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return "";
  return path;
}

std::string MakeMedia(const std::string& path, double seconds, int width, int height, bool sound) {
  const QString file = QString::fromLocal8Bit(path.c_str());
  const QString ext = file.section('.', -1).toLower();
  struct Codecs {
    const char* ext;
    const char* video;
    const char* audio;
  } const kCodecs[] = {{"avi", "mpeg4", "libmp3lame"}, {"mp4", "libx264", "aac"},   {"m4v", "libx264", "aac"},
                       {"mov", "libx264", "aac"},      {"mkv", "mpeg4", "flac"},     {"webm", "libvpx", "libvorbis"},
                       {"ogv", "libtheora", "libvorbis"}, {"ogg", "", "libvorbis"},  {"oga", "", "flac"},
                       {"opus", "", "libopus"},        {"flac", "", "flac"},         {"m4a", "", "aac"},
                       {"aac", "", "aac"},             {"mp3", "", "libmp3lame"},    {"wav", "", "pcm_s16le"}};
  const Codecs* c = nullptr;
  for (const Codecs& row : kCodecs)
    if (ext == row.ext) c = &row;
  if (!c) return "";
  QStringList args = {"-loglevel", "error", "-y"};
  const QString length = QString::number(seconds);
  if (width > 0)
    args << "-f" << "lavfi" << "-i" << QString("testsrc2=size=%1x%2:rate=25:duration=%3").arg(width).arg(height).arg(length);
  if (sound) args << "-f" << "lavfi" << "-i" << QString("sine=frequency=440:sample_rate=48000:duration=%1").arg(length);
  if (width > 0) args << "-c:v" << c->video << "-pix_fmt" << "yuv420p";
  if (width > 0 && QString(c->video) == "libx264") args << "-preset" << "ultrafast";
  if (sound) args << "-c:a" << c->audio;
  args << file;
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", args);
  if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) return "";
  return path;
}

std::string WriteMidi(const std::string& path, int notes) {
  auto be32 = [](std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string events;
  for (int i = 0; i < notes; ++i) {
    const char note = static_cast<char>(60 + i % 12);
    events += std::string("\x00\x90", 2) + note + '\x64';
    events += std::string("\x83\x60\x80", 3) + note + '\x00';  // 480 ticks later: off
  }
  events += std::string("\x00\xff\x2f\x00", 4);
  std::string s = "MThd";
  be32(s, 6);
  s += std::string("\x00\x00\x00\x01\x01\xe0", 6);  // format 0, one track, 480 ticks a beat
  s += "MTrk";
  be32(s, static_cast<uint32_t>(events.size()));
  s += events;
  std::ofstream(path, std::ios::binary) << s;
  return path;
}

MciBackend Recorder::Backend() {
  MciBackend b;
  b.send = [this](const std::string& c, char* reply, unsigned length) -> uint32_t {
    sent.push_back(c);
    auto it = answers.find(c);
    if (it == answers.end() && c.rfind("open ", 0) == 0) it = answers.find("open");
    if (it == answers.end()) return 0;
    if (reply && length) std::snprintf(reply, length, "%s", it->second.second.c_str());
    return it->second.first;
  };
  b.errorText = [](uint32_t e, char* t, unsigned n) {
    std::snprintf(t, n, "error %u", e);
    return true;
  };
  b.getMasterPercent = [this] {
    master.push_back("get");
    return masterPercent;
  };
  b.setMasterPercent = [this](int p) { master.push_back("set " + std::to_string(p)); };
  b.setMasterSound = [this](bool on) { master.push_back(on ? "on" : "off"); };
  return b;
}

size_t Recorder::Count(const std::string& prefix) const {
  size_t n = 0;
  for (const auto& c : sent) n += c.rfind(prefix, 0) == 0;
  return n;
}

}  // namespace test
