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
// The start-up step between the two groups of settings.
void RefreshShellAssociations(QuorvinSettings& settings);
