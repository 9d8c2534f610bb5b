#pragma once
// Replacing a file so that it is always either the old file or the complete new one.

#include <string>
#include <string_view>

// Writes the bytes to a new file beside the target, syncs it and puts it in the target's
// place, keeping the target's permissions (new files get 0666 less the umask). The new file
// is unnamed until it is complete where the file system allows, so a program killed halfway
// leaves nothing behind. A link is followed: the file it points at is replaced, not the link.
// A target that is read-only is never replaced (EACCES). Returns 0 or the errno of the step
// that failed; on failure the target is untouched and no temporary file is left.
int WriteFileAtomically(std::string path, std::string_view bytes);

// True when the file exists and may not be written: its write bits are all cleared or this
// user lacks the right.
bool IsReadOnlyFile(const std::string& path);

// Makes an empty file with a fresh name beside the target (same folder, hidden name) with the
// mode a new file gets (0666 less the umask). Returns 0 and its path, or the errno.
int CreateTempBeside(const std::string& target, std::string& temp);

// Renames the file onto the target only when no file of that name exists there, in one step,
// so a file that appears meanwhile is never replaced. Returns 0 or the errno (EEXIST when the
// name is taken).
int RenameNoReplace(const std::string& from, const std::string& to);
