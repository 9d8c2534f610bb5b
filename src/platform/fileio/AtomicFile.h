#pragma once
// Replacing a file so that it is always either the old file or the complete new one.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

// Writes the bytes to a new file beside the target, syncs it and puts it in the target's
// place, keeping the target's permissions (new files get 0666 less the umask). The new file
// is unnamed until it is complete where the file system allows, so a program killed halfway
// leaves nothing behind; elsewhere what it leaves is removed by the next save into the folder. A link is followed: the file it points at is replaced, not the link.
// A target that is read-only is never replaced (EACCES). Returns 0 or the errno of the step
// that failed; on failure the target is untouched and no temporary file is left.
int WriteFileAtomically(std::string path, std::string_view bytes);

// True when the file exists and may not be written: its write bits are all cleared or this
// user lacks the right.
bool IsReadOnlyFile(const std::string& path);

// Makes an empty file with a fresh name beside the target (same folder, hidden name) with the
// mode a new file gets (0666 less the umask). Returns 0 and its path, or the errno.
int CreateTempBeside(const std::string& target, std::string& temp);
// The same, open for writing: its descriptor, or -1 with errno set.
int OpenTempBeside(const std::string& target, std::string& temp);

// Temporary files are named ".quorvin-<writer's process number>-<six letters or digits>".
// The writer of a name of that form; none for any other name.
std::optional<pid_t> TempFileWriter(std::string_view name);

// Removes the temporary files in the folder that writers which died left behind: regular
// files of this user whose name has the form above and whose writer is no longer running
// (or that are older than a day, the process number being in use again). Any other file,
// and those of this process, are left alone. Every writer above sweeps a folder so before
// its first temporary file there. Returns how many were removed.
int RemoveStaleTemps(const std::string& folder);

// Renames the file onto the target only when no file of that name exists there, in one step,
// so a file that appears meanwhile is never replaced. Returns 0 or the errno (EEXIST when the
// name is taken).
int RenameNoReplace(const std::string& from, const std::string& to);
