#pragma once
// The batch conversion: the settings sheet, then every image of a folder converted one by one
// on a worker thread that reports to the main frame through blocking calls onto its thread.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "convert/ConvertImage.h"

class CMainFrame;

// The conversion's messages to the frame.
enum : int {
  WM_CONVERT_CANCEL = 0x501,   // the progress dialog's Cancel
  WM_CONVERT_START = 0x502,    // param: number of files
  WM_CONVERT_POS = 0x503,      // param: 1-based index of the file about to be converted
  WM_CONVERT_FROM = 0x504,     // text: the file below the source folder
  WM_CONVERT_TO = 0x505,       // text: the same below the destination folder
  WM_CONVERT_END = 0x506,      // text: the destination folder
  WM_CONVERT_REDRAW = 0x507,
};

// Set by the frame when Cancel is pressed; read by the worker before each file.
extern std::atomic<int> g_bConvertCancel;

// How a message reaches the frame; returns once the frame has handled it.
using ConvertSender = std::function<void(int message, long long param, const std::string& text)>;

struct BatchResult {
  int nListed = 0;
  int nWritten = 0;
  std::vector<std::string> problems;  // "relative path: reason", in the order met
};

// The run itself, after the sheet: lists, converts and reports. Returns when it is over.
BatchResult RunBatchConversion(const ConvertOptions& options, int nQuality, const ConvertSender& send);

// Command "Format convert ...": shows "Convert Files" and, after OK, starts the run on its
// own thread. Refused while a run is going on.
void StartFormatConvert(CMainFrame* frame);
bool IsConversionRunning();
// Waits, letting the frame handle the worker's messages, until no run is left (tests, exit).
void WaitForConversion();

// The summary shown after a run in which files could not be converted.
std::string BuildProblemSummary(const BatchResult& result, bool bJapanese);
