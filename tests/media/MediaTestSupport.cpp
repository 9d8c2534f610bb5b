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
