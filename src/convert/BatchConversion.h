#pragma once
// The batch conversion: the settings sheet, then every image of a folder converted by a pool
// of workers, reported to the main frame in the files' order through blocking calls onto its
// thread. The run itself needs no window: the command line drives the same engine.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "convert/ConvertImage.h"

class CFrameServices;

// The conversion's messages to the frame.
enum : int {
  WM_CONVERT_CANCEL = 0x501,   // the progress dialog's Cancel
  WM_CONVERT_START = 0x502,    // param: number of files
  WM_CONVERT_POS = 0x503,      // param: 1-based index of the file about to be finished
  WM_CONVERT_FROM = 0x504,     // text: the file below the source folder
  WM_CONVERT_TO = 0x505,       // text: the same below the destination folder
  WM_CONVERT_END = 0x506,      // text: the destination folder
  WM_CONVERT_REDRAW = 0x507,
};

// Set by the frame when Cancel is pressed (or by Ctrl+C on the command line); read before a
// file is started. Files already started are finished.
extern std::atomic<int> g_bConvertCancel;

// How a message reaches the frame; returns once the frame has handled it.
using ConvertSender = std::function<void(int message, long long param, const std::string& text)>;

enum class FileOutcome { Converted, Skipped, Failed };

// What became of one file, reported in the files' order once it is finished.
struct FileReport {
  size_t nIndex = 0;        // place in the list, from 0
  std::string strFrom;      // the file below the source folder
  std::string strOutput;    // the output path
  FileOutcome outcome = FileOutcome::Failed;
  std::string strReason;    // why it was skipped or failed
};
using ConvertObserver = std::function<void(const FileReport&)>;

struct BatchResult {
  int nListed = 0;
  int nConverted = 0;
  int nSkipped = 0;
  int nFailed = 0;
  bool bCancelled = false;  // Cancel came before every file was started
  bool bStopped = false;    // an output folder could not be made: later files were not started
  std::vector<std::string> problems;  // "relative path: reason" of every skipped or failed file, in order
};

// The run itself, after the sheet: lists, converts and reports. Returns when it is over. The
// outputs are the same whatever the number of workers.
BatchResult RunBatchConversion(const ConvertOptions& options, int nQuality, const ConvertSender& send,
                               const ConvertObserver& onFile = {});

// Workers for a run: the number asked for, or one per processor core for 0 or less.
int ConvertJobCount(int nJobs);

// Bytes the pictures being converted at once may hold together; a larger picture is converted alone.
inline constexpr long long CONVERT_MEMORY_BUDGET = 1LL << 30;

// Command "Format convert ...": shows "Convert Files" and, after OK, starts the run on its
// own thread. Refused while a run is going on.
void StartFormatConvert(CFrameServices* frame);
bool IsConversionRunning();
// Waits, letting the frame handle the worker's messages, until no run is left (tests, exit).
void WaitForConversion();

// The end summary: how many files were converted, skipped and failed, the problems met, or
// that the source held no image files.
std::string BuildRunSummary(const BatchResult& result, const std::string& source, bool bJapanese);
// "converted", "skipped" or "failed" (or the Japanese word).
std::string OutcomeWord(FileOutcome outcome, bool bJapanese);
// The language of the texts a run builds: the application's, or the locale's without one.
bool ConvertTextsJapanese();
