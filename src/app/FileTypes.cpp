#include "app/FileTypes.h"

#include <cstring>
#include <vector>

#include "app/PathServices.h"
#include "platform/codepage/CodePage.h"

const FileTypeEntry g_fileTypes[FILE_TYPE_COUNT] = {
    {"txt", "Text File", 0x001, 0x1},
    {"ini", "INI File", 0x001, 0x1},
    {"log", "LOG File", 0x001, 0x1},
    {"js", "JavaScript File", 0x001, 0x1},
    {"css", "CSS File", 0x001, 0x1},
    {"h", "Head File", 0x001, 0x1},
    {"c", "C File", 0x001, 0x1},
    {"cpp", "C++ File", 0x001, 0x1},
    {"rc", "Resource File", 0x001, 0x1},
    {"reg", "Register File", 0x001, 0x1},
    {"bas", "Basic File", 0x001, 0x1},
    {"frm", "VB Form File", 0x001, 0x1},
    {"pas", "Pascal File", 0x001, 0x1},
    {"java", "Java File", 0x001, 0x1},
    {"bat", "Batch File", 0x001, 0x1},
    {"bmp", "Bitmap File", 0x002, 0x3},
    {"jpg", "JPEG File", 0x002, 0x3},
    {"jpeg", "JPEG File", 0x002, 0x3},
    {"wmf", "WMF File", 0x002, 0x1},
    {"tif", "TIFF File", 0x002, 0x3},
    {"tiff", "TIFF File", 0x002, 0x3},
    {"emf", "EMF File", 0x002, 0x1},
    {"png", "PNG File", 0x002, 0x3},
    {"tga", "TGA File", 0x002, 0x1},
    {"exi", "EXIF File", 0x002, 0x1},
    {"exif", "EXIF File", 0x002, 0x1},
    {"gif", "GIF File", 0x012, 0x3},
    {"ico", "ICON File", 0x006, 0x1},
    {"icon", "ICON File", 0x006, 0x1},
    {"cur", "CURSOR File", 0x00A, 0x1},
    {"webp", "WebP File", 0x002, 0x3},
    {"svg", "SVG File", 0x002, 0x1},
    {"svgz", "SVG File", 0x002, 0x1},
    {"heic", "HEIF File", 0x002, 0x1},
    {"heif", "HEIF File", 0x002, 0x1},
    {"avif", "AVIF File", 0x002, 0x1},
    {"jxl", "JPEG XL File", 0x002, 0x1},
    {"jp2", "JPEG 2000 File", 0x002, 0x1},
    {"j2k", "JPEG 2000 File", 0x002, 0x1},
    {"psd", "PSD File", 0x002, 0x1},
    {"cr2", "Camera RAW File", 0x002, 0x1},
    {"cr3", "Camera RAW File", 0x002, 0x1},
    {"nef", "Camera RAW File", 0x002, 0x1},
    {"arw", "Camera RAW File", 0x002, 0x1},
    {"dng", "Camera RAW File", 0x002, 0x1},
    {"orf", "Camera RAW File", 0x002, 0x1},
    {"rw2", "Camera RAW File", 0x002, 0x1},
    {"raf", "Camera RAW File", 0x002, 0x1},
    {"avi", "AVI File", 0x020, 0x1},
    {"asf", "ASF File", 0x020, 0x1},
    {"asx", "ASX File", 0x020, 0x1},
    {"ivf", "IVF File", 0x020, 0x1},
    {"wm", "WMF File", 0x020, 0x1},
    {"wma", "WMA File", 0x020, 0x1},
    {"wmp", "WMP File", 0x020, 0x1},
    {"wmv", "WMV File", 0x020, 0x1},
    {"wmx", "WMX File", 0x020, 0x1},
    {"wpl", "WPL File", 0x020, 0x1},
    {"dat", "MPEG File", 0x020, 0x1},
    {"mpg", "MPEG File", 0x020, 0x1},
    {"mpeg", "MPEG File", 0x020, 0x1},
    {"mpe", "MPEG File", 0x020, 0x1},
    {"ra", "RealPlay File", 0x020, 0x0},
    {"ram", "RealPlay File", 0x020, 0x0},
    {"rm", "RealPlay File", 0x020, 0x0},
    {"mp3", "MP3 File", 0x040, 0x1},
    {"m3u", "MP3 File", 0x040, 0x1},
    {"mpv2", "MP3 File", 0x040, 0x1},
    {"wav", "WAVE File", 0x040, 0x1},
    {"wax", "WAVE File", 0x040, 0x1},
    {"mid", "MIDI File", 0x040, 0x1},
    {"cda", "CD File", 0x040, 0x1},
    // Today's containers and sound formats, and MIDI's long extension.
    {"mp4", "MP4 File", 0x020, 0x1},
    {"m4v", "M4V File", 0x020, 0x1},
    {"mkv", "MKV File", 0x020, 0x1},
    {"webm", "WebM File", 0x020, 0x1},
    {"mov", "MOV File", 0x020, 0x1},
    {"ogv", "OGV File", 0x020, 0x1},
    {"ogg", "OGG File", 0x040, 0x1},
    {"oga", "OGG File", 0x040, 0x1},
    {"opus", "Opus File", 0x040, 0x1},
    {"flac", "FLAC File", 0x040, 0x1},
    {"m4a", "M4A File", 0x040, 0x1},
    {"aac", "AAC File", 0x040, 0x1},
    {"midi", "MIDI File", 0x040, 0x1},
    {"exe", "Execute File", 0x080, 0x0},
    {"com", "Command File", 0x080, 0x0},
    {"htm", "HTML File", 0x100, 0x0},
    {"html", "HTML File", 0x100, 0x0},
};

std::string GetFileExtension(const std::string& path) {
  const std::string lower = CodePage::ToLowerMB(path);
  const size_t dot = CodePage::FindLastChar(lower, '.');
  if (dot == std::string::npos) return {};
  return lower.substr(dot + 1);
}

static const FileTypeEntry* FindEntry(const std::string& path) {
  const std::string ext = GetFileExtension(path);
  if (ext.empty()) return nullptr;
  for (const FileTypeEntry& e : g_fileTypes)
    if (ext == e.szExt) return &e;
  return nullptr;
}

uint32_t GetFileKind(const std::string& path) {
  const FileTypeEntry* e = FindEntry(path);
  return e ? e->dwKind : 0;
}

uint32_t GetFileFlags(const std::string& path) {
  const FileTypeEntry* e = FindEntry(path);
  return e ? e->dwFlags : 0;
}

bool IsViewableFile(const std::string& path) { return (GetFileFlags(path) & FTF_VIEWABLE) != 0; }

int ViewKindFromFileKind(uint32_t kind) {
  if (kind == FT_TEXT) return VIEW_TEXT;
  if (kind & FT_IMAGE) return VIEW_IMAGE;
  if (kind & (FT_MOVIE | FT_AUDIO)) return VIEW_MEDIA;
  return VIEW_SHELL;
}

std::string BuildPatternList(uint32_t kindMask) {
  std::string list;
  for (const FileTypeEntry& e : g_fileTypes) {
    const bool take = kindMask ? (e.dwKind & kindMask) != 0 : (e.dwFlags & FTF_VIEWABLE) != 0;
    if (take) list += std::string(";*.") + e.szExt;
  }
  if (!list.empty()) list.erase(0, 1);
  return CodePage::ToLowerMB(list);
}

bool FilterAdmits(const std::string& filter, const std::string& path) {
  if (filter == ALL_FILES_PATTERN) return true;
  const size_t dot = CodePage::FindLastChar(path, '.');
  const std::string pattern = "*." + CodePage::ToLowerMB(dot == std::string::npos ? std::string() : path.substr(dot + 1));
  if (dot == std::string::npos) return false;
  for (const std::string& p : SplitString(filter, ';'))
    if (p == pattern) return true;
  return false;
}

std::string MoviePatternList() { return BuildPatternList(FT_MOVIE) + ";" + BuildPatternList(FT_AUDIO); }

std::string BuildFilterGroup(const std::string& description, uint32_t kindMask) {
  std::string left = description + " (";
  std::string right;
  for (const FileTypeEntry& e : g_fileTypes) {
    if ((e.dwKind & kindMask) && description == e.szDescription) {
      left += std::string("*.") + e.szExt + ",";
      right += std::string("*.") + e.szExt + ";";
    }
  }
  if (!left.empty() && left.back() == ',') left.pop_back();
  left += ")|";
  if (!right.empty()) right.pop_back();
  right += "|";
  return left + right;
}

std::string BuildDialogFilter(uint32_t kindMask, uint32_t flagMask) {
  std::string result;
  std::string last;
  for (const FileTypeEntry& e : g_fileTypes) {
    if ((e.dwKind & kindMask) && (e.dwFlags & flagMask) == flagMask && last != e.szDescription) {
      last = e.szDescription;
      result += BuildFilterGroup(last, kindMask);
    }
  }
  return result + "|";
}

std::unique_ptr<FileTypeEntry[]> CollectFileTypes(uint32_t kindMask, uint32_t flagMask) {
  std::vector<const FileTypeEntry*> rows;
  for (const FileTypeEntry& e : g_fileTypes)
    if ((e.dwKind & kindMask) || (e.dwFlags & flagMask)) rows.push_back(&e);
  auto out = std::make_unique<FileTypeEntry[]>(rows.size() + 1);
  for (size_t i = 0; i < rows.size(); ++i) out[i] = *rows[i];
  std::memset(&out[rows.size()], 0, sizeof(FileTypeEntry));
  return out;
}
