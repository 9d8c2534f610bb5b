#pragma once
// `quorvin --convert SRC --to DST ...`: the batch conversion without a window, for scripts,
// servers and benchmarks. One line per file, a summary, a progress bar on a terminal.

#include <string>
#include <vector>

#include "convert/ConvertImage.h"

// What the command line asked for.
struct ConvertCommand {
  ConvertOptions options;
  int nQuality = 60;
  bool bHelp = false;
  std::string error;  // a malformed option: exit code 2
};

// True when the arguments ask for a conversion (an argument "--convert" or "--convert=SRC").
bool IsConvertCommand(const std::vector<std::string>& args);
// Reads the options; relative folders are taken from the working folder.
ConvertCommand ParseConvertCommand(const std::vector<std::string>& args);
std::string ConvertCommandHelp();

// The progress line: bar, percent, files done, files per second and the time left.
std::string FormatProgressLine(size_t done, size_t total, double seconds, int barWidth);

// Runs the conversion and returns the exit code: 0 when every file was converted, 1 when any
// was skipped or failed (or none was found, or Ctrl+C stopped the run), 2 on bad options.
int RunConvertCommand(int argc, char** argv);
