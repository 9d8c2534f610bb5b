#pragma once
// "Open with Quorvin" per file-type extension, and the registration at the first start.

#include <string>

struct QuorvinSettings;

// Adds the entry to the extension's file type (shared by every extension of that type).
// Returns 0 or the association layer's failure code.
long RegisterOpenWith(const std::string& extension, const std::string& programPath);
// Removes the entry from the extension's file type.
long UnregisterOpenWith(const std::string& extension);
// True when the extension's file type carries the entry.
bool IsRegisteredOpenWith(const std::string& extension);

// On the first start (no "AppPathName" yet) registers every type the program shows and
// records them in "RegFileTypes"; later starts change nothing.
void RegisterAllOnFirstRun(QuorvinSettings& settings, const std::string& programPath);
// The program the entries start: "quorvin" when the running program is the one installed on
// PATH, else the running program's resolved path.
std::string ProgramForAssociations(const std::string& runningProgram);
// The start-up step between the two groups of settings: the first start registers; a
// later one points the entries at the program again when the recorded one no longer runs
// or the program is now installed, and moves an earlier version's entries to the one entry.
void RefreshShellAssociations(QuorvinSettings& settings, const std::string& runningProgram);
void RefreshShellAssociations(QuorvinSettings& settings);
