#pragma once
// Which files a conversion run takes and where each one is written: platform-free path
// rules over byte paths ("/" separated).

#include <string>
#include <vector>

#include "platform/imaging/Image.h"

// A folder's text without trailing separators ("/" stays "/").
std::string TrimFolder(const std::string& folder);

// Appends the image files of the folder in the file system's order; a subfolder's files come
// at the point the subfolder is met. Only plain images (no GIF, icon or cursor) are taken, and
// with keep-format only those that can be written back. A folder reached twice (through a link)
// is listed once; an empty folder text lists nothing.
void CollectImageFiles(const std::string& folder, std::vector<std::string>& files, bool bSubfolders,
                       bool bKeepFormat);

// The file's path below the root, without a leading separator ("/src", "/src/a/b.jpg" -> "a/b.jpg").
std::string RelativePath(const std::string& root, const std::string& file);

// The output path of a file: the destination root, the file's folder below the source root
// and its name, with the target extension in place of its own when one is given. The folders
// are made as needed; false (and a reason) when that fails.
bool MakeOutputPath(const std::string& sourceRoot, const std::string& destRoot, const std::string& file,
                    const std::string& ext, std::string& output, std::string* reason = nullptr);
// The output path alone, without touching the file system.
std::string BuildOutputPath(const std::string& sourceRoot, const std::string& destRoot, const std::string& file,
                            const std::string& ext);

// mkdir -p on a byte path; a folder that already exists counts as made. errno on failure.
bool CreateFolderPath(const std::string& folder);

// The image of a file (empty when it cannot be decoded).
Imaging::CImage LoadConvertSource(const std::string& path);
