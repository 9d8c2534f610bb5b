#pragma once
// The built-in table of known file types and everything decided from a file's name.

#include <cstdint>
#include <memory>
#include <string>

enum : uint32_t {
  FT_TEXT = 0x001,
  FT_IMAGE = 0x002,
  FT_ICON = 0x004,
  FT_CURSOR = 0x008,
  FT_GIF = 0x010,
  FT_MOVIE = 0x020,
  FT_AUDIO = 0x040,
  FT_PROGRAM = 0x080,
  FT_HTML = 0x100,
};

enum : uint32_t {
  FTF_VIEWABLE = 0x1,
  FTF_WRITABLE = 0x2,
};

enum ViewKind : int {
  VIEW_FOLDER = 0,
  VIEW_TEXT = 1,
  VIEW_IMAGE = 2,
  VIEW_MEDIA = 3,
  VIEW_SHELL = -1,  // not shown by the program: handed to the desktop's default application
};

struct FileTypeEntry {
  char szExt[10];
  char szDescription[22];
  uint32_t dwKind;
  uint32_t dwFlags;
};
static_assert(sizeof(FileTypeEntry) == 40);

constexpr int FILE_TYPE_COUNT = 89;
extern const FileTypeEntry g_fileTypes[FILE_TYPE_COUNT];

std::string GetFileExtension(const std::string& path);
uint32_t GetFileKind(const std::string& path);
uint32_t GetFileFlags(const std::string& path);
bool IsViewableFile(const std::string& path);
int ViewKindFromFileKind(uint32_t kind);

std::string BuildPatternList(uint32_t kindMask);
// True when a filter (patterns joined by ";", or "*.*") lists the file: "*." and the
// lower-cased text after the path's last dot must be one of the patterns.
bool FilterAdmits(const std::string& filter, const std::string& path);
std::string BuildFilterGroup(const std::string& description, uint32_t kindMask);
std::string BuildDialogFilter(uint32_t kindMask, uint32_t flagMask);
// The rows matching either mask, in table order, followed by one all-zero row.
std::unique_ptr<FileTypeEntry[]> CollectFileTypes(uint32_t kindMask, uint32_t flagMask);

// The tree's filter lists.
std::string MoviePatternList();  // movie list, ";", audio list
inline constexpr const char* ALL_FILES_PATTERN = "*.*";
