#pragma once
// Replacing a file so that it is always either the old file or the complete new one.

#include <string>
#include <string_view>

// Writes the bytes to a temporary file beside the target, syncs it and renames it over the
// target, keeping the target's permissions (new files get 0666 less the umask). A link is
// followed: the file it points at is replaced, not the link. Returns 0 or the errno of
// the step that failed; on failure the target is untouched and no temporary file is left.
int WriteFileAtomically(std::string path, std::string_view bytes);
