#pragma once
// Opening files that come from outside. Only regular files are opened: a named pipe, socket
// or device is refused at once, before anything could block on it, whatever its name says.

#include <string>

// Opens the file read-only when it is a regular file and returns its descriptor, or -1 with
// errno set: EISDIR for a folder, EACCES for a pipe, socket or device, or the error of the
// open itself. The check is made again on the opened descriptor, so a file swapped for a
// pipe between the two is refused too.
int OpenRegularFile(const std::string& path);

// True when the path names a regular file (or a link to one).
bool IsRegularFile(const std::string& path);
// True when the path names something that is there but no regular file: a folder, pipe,
// socket or device.
bool IsSpecialFile(const std::string& path);

// Reads a whole regular file into out. A file larger than maxBytes is refused with EFBIG;
// a file that shrinks while it is read keeps what was there. On failure out is empty and
// errno tells why.
bool ReadRegularFile(const std::string& path, std::string& out, long long maxBytes);
