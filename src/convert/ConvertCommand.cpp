#include "convert/ConvertCommand.h"

#include <QCoreApplication>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "app/PathServices.h"
#include "convert/BatchConversion.h"
#include "convert/ConvertFiles.h"

namespace {

constexpr int FIELD_MIN = 1, FIELD_MAX = 9999;

// A whole decimal number and nothing else.
bool ParseInt(const std::string& text, int& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno == ERANGE || *end != '\0' || v < INT_MIN || v > INT_MAX || std::isspace((unsigned char)text[0]))
    return false;
  value = int(v);
  return true;
}

bool ParseRanged(const std::string& text, int lo, int hi, int& value) {
  return ParseInt(text, value) && value >= lo && value <= hi;
}

// The output formats by the name the command line takes, and the extension written.
const struct {
  const char* name;
  const char* ext;
} FORMATS[] = {
    {"bmp", "bmp"}, {"jpg", "jpg"}, {"jpeg", "jpg"}, {"png", "png"}, {"gif", "gif"},
    {"tif", "tif"}, {"tiff", "tif"}, {"webp", "webp"},
};

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool IsConvertCommand(const std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size() && args[i] != "--"; ++i)
    if (args[i] == "--convert" || args[i].rfind("--convert=", 0) == 0) return true;
  return false;
}

ConvertCommand ParseConvertCommand(const std::vector<std::string>& args) {
  ConvertCommand cmd;
  ConvertOptions& o = cmd.options;
  o.bSubfolders = false;
  bool haveSource = false, haveDest = false, haveScale = false;
  auto fail = [&](const std::string& message) {
    if (cmd.error.empty()) cmd.error = message;
  };
  for (size_t i = 1; i < args.size(); ++i)
    if (args[i] == "--help" || args[i] == "-h") cmd.bHelp = true;
  if (cmd.bHelp) return cmd;
  for (size_t i = 1; i < args.size() && cmd.error.empty(); ++i) {
    std::string name = args[i], value;
    bool hasValue = false;
    if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.erase(eq);
      hasValue = true;
    }
    auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= args.size()) {
        fail(name + " needs a value");
        return false;
      }
      value = args[++i];
      return true;
    };
    auto flag = [&](bool& target) {
      if (hasValue) fail(name + " takes no value");
      target = true;
    };
    int n = 0;
    if (name == "--convert") {
      if (!takeValue()) break;
      o.strSourceFolder = value;
      haveSource = true;
    } else if (name == "--to") {
      if (!takeValue()) break;
      o.strDestFolder = value;
      haveDest = true;
    } else if (name == "--format") {
      if (!takeValue()) break;
      o.strTargetExt.clear();
      for (const auto& f : FORMATS)
        if (value == f.name) o.strTargetExt = f.ext;
      if (o.strTargetExt.empty()) fail("unknown format " + value + " (bmp, jpg, png, gif, tif or webp)");
    } else if (name == "--subfolders") {
      flag(o.bSubfolders);
    } else if (name == "--scale") {
      if (!takeValue()) break;
      if (!ParseRanged(value, FIELD_MIN, FIELD_MAX, n)) fail("--scale takes a percentage from 1 to 9999");
      o.fScale = float(n) * 0.01f;
      haveScale = true;
    } else if (name == "--size") {
      if (!takeValue()) break;
      const size_t x = value.find('x');
      if (x == std::string::npos || !ParseRanged(value.substr(0, x), FIELD_MIN, FIELD_MAX, o.nWidth) ||
          !ParseRanged(value.substr(x + 1), FIELD_MIN, FIELD_MAX, o.nHeight))
        fail("--size takes WIDTHxHEIGHT, each from 1 to 9999");
      o.bBySize = true;
    } else if (name == "--keep-ratio") {
      flag(o.bKeepRatio);
    } else if (name == "--mirror") {
      flag(o.bMirrorH);
    } else if (name == "--turn") {
      if (!takeValue()) break;
      if (!ParseInt(value, n)) fail("--turn takes a whole number of right quarter turns (negative: left)");
      o.nTurns = NormalizeTurns(n);
    } else if (name == "--quality") {
      if (!takeValue()) break;
      if (!ParseRanged(value, 1, 100, cmd.nQuality)) fail("--quality takes a number from 1 to 100");
    } else if (name == "--jobs") {
      if (!takeValue()) break;
      if (!ParseRanged(value, 1, 256, o.nJobs)) fail("--jobs takes a number from 1 to 256");
    } else if (name == "--overwrite") {
      flag(o.bOverwrite);
    } else if (name.rfind("-", 0) == 0) {
      fail("unknown option " + name);
    } else {
      fail("unexpected argument " + name);
    }
  }
  if (cmd.bHelp || !cmd.error.empty()) return cmd;
  if (!haveSource || o.strSourceFolder.empty()) fail("--convert needs the source folder");
  else if (!haveDest || o.strDestFolder.empty()) fail("--to needs the destination folder");
  else if (haveScale && o.bBySize) fail("--scale and --size cannot be used together");
  else if (o.bKeepRatio && !o.bBySize) fail("--keep-ratio goes with --size");
  else if (!o.strTargetExt.empty() && !FindEncoder(GetMimeTypeForExtension(o.strTargetExt)))
    fail("this build cannot write " + o.strTargetExt + " files");
  if (!cmd.error.empty()) return cmd;
  o.strSourceFolder = TrimFolder(AbsolutePath(o.strSourceFolder));
  o.strDestFolder = TrimFolder(AbsolutePath(o.strDestFolder));
  if (!IsFolder(o.strSourceFolder)) fail("no such folder: " + o.strSourceFolder);
  return cmd;
}

std::string ConvertCommandHelp() {
  return "Batch conversion without a window:\n"
         "  quorvin --convert SRC --to DST [options]\n"
         "  Converts every image of the folder SRC into DST (made as needed); relative folders\n"
         "  are taken from the working folder. Existing files are never replaced unless\n"
         "  --overwrite is given, and a source file never is.\n"
         "  --format F         bmp, jpg, png, gif, tif or webp (default: keep each file's format)\n"
         "  --subfolders       also the images of every subfolder, into the same subfolders\n"
         "  --scale PCT        scale by a percentage, 1 to 9999 (default 100)\n"
         "  --size WxH         scale to this size in pixels (each 1 to 9999)\n"
         "  --keep-ratio       with --size: fit inside WxH, the picture's shape kept\n"
         "  --mirror           mirror left to right\n"
         "  --turn N           N quarter turns to the right (negative: to the left)\n"
         "  --quality Q        JPEG quality, 1 to 100 (default 60)\n"
         "  --jobs N           files converted at once (default: one per processor core)\n"
         "  --overwrite        replace output files that already exist\n"
         "  Exit code: 0 every file converted, 1 a file skipped or failed (or none found, or\n"
         "  Ctrl+C), 2 bad options.\n";
}

std::string FormatProgressLine(size_t done, size_t total, double seconds, int barWidth) {
  const double part = total ? double(done) / double(total) : 1.0;
  const int filled = int(part * barWidth);
  std::string line = "[" + std::string(size_t(filled), '#') + std::string(size_t(barWidth - filled), '.') + "]";
  char text[160];
  const double rate = seconds > 0 ? double(done) / seconds : 0.0;
  std::string eta = "--:--";
  if (rate > 0 && done < total) {
    const long left = std::lround(double(total - done) / rate);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld", left / 60, left % 60);
    eta = buf;
  } else if (done >= total) {
    eta = "0:00";
  }
  std::snprintf(text, sizeof text, " %3d%%  %zu/%zu  %.1f files/s  ETA %s", int(part * 100.0), done, total, rate,
                eta.c_str());
  return line + text;
}

// Cancel as the dialog's button does; a second Ctrl+C ends the program (SA_RESETHAND).
static void OnInterrupt(int) { g_bConvertCancel.store(1); }

int RunConvertCommand(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  ConvertCommand cmd = ParseConvertCommand(args);
  if (cmd.bHelp) {
    std::fputs(ConvertCommandHelp().c_str(), stdout);
    return 0;
  }
  if (!cmd.error.empty()) {
    std::fprintf(stderr, "quorvin: %s\n%s", cmd.error.c_str(), ConvertCommandHelp().c_str());
    return 2;
  }
  // Image codecs load as plug-ins; no window system is touched.
  QCoreApplication app(argc, argv);

  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sa.sa_flags = SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);

  const bool bar = ::isatty(STDERR_FILENO) == 1;
  const bool bJapanese = ConvertTextsJapanese();
  size_t total = 0, done = 0;
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  auto drawBar = [&] {
    if (!bar || total == 0) return;
    std::fprintf(stderr, "\r%s\033[K", FormatProgressLine(done, total, elapsed(), 30).c_str());
    std::fflush(stderr);
  };
  auto clearBar = [&] {
    if (bar && total) std::fputs("\r\033[K", stderr);
  };
  const BatchResult result = RunBatchConversion(
      cmd.options, cmd.nQuality,
      [&](int message, long long param, const std::string&) {
        if (message == WM_CONVERT_START) {
          total = size_t(param);
          drawBar();
        }
      },
      [&](const FileReport& report) {
        ++done;
        clearBar();
        std::string line = OutcomeWord(report.outcome, bJapanese) + " " + report.strFrom;
        if (report.outcome == FileOutcome::Converted) line += " -> " + report.strOutput;
        else line += ": " + report.strReason;
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
        drawBar();
      });
  clearBar();
  std::string summary = BuildRunSummary(result, cmd.options.strSourceFolder, bJapanese);
  summary = summary.substr(0, summary.find('\n'));  // the problems were listed file by file
  const double seconds = elapsed();
  if (result.nListed > 0)
    std::fprintf(stdout, "%s (%.2f s, %.1f files/s)\n", summary.c_str(), seconds,
                 seconds > 0 ? double(done) / seconds : 0.0);
  else
    std::fprintf(stdout, "%s\n", summary.c_str());
  return result.nListed > 0 && result.nConverted == result.nListed ? 0 : 1;
}
