#pragma once
// The user's preferences: read once at start, written once at exit.

#include <cstdint>
#include <string>
#include <vector>

class CProfile;

using COLORREF = uint32_t;  // 0x00BBGGRR
inline constexpr int RGB_R(COLORREF c) { return static_cast<int>(c & 0xFF); }
inline constexpr int RGB_G(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
inline constexpr int RGB_B(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }
inline constexpr COLORREF MakeRGB(int r, int g, int b) {
  return static_cast<COLORREF>(r & 0xFF) | (static_cast<COLORREF>(g & 0xFF) << 8) |
         (static_cast<COLORREF>(b & 0xFF) << 16);
}

extern int g_nJpegQuality;

inline constexpr const char* SETTINGS_SECTION = "Settings";
inline constexpr const char* RECENT_SECTION = "Recent File List";
inline constexpr int RECENT_FILE_COUNT = 15;
extern const char* const DEFAULT_FIND_FILE;

// The toolkit-style list of recently opened files, most recent first.
class CRecentFileList {
public:
  explicit CRecentFileList(int size = RECENT_FILE_COUNT) : m_nSize(size) {}
  void Add(const std::string& path);
  void Remove(int index);
  void RemovePath(const std::string& path);
  const std::vector<std::string>& Files() const { return m_files; }
  bool IsEmpty() const { return m_files.empty(); }
  void ReadList(const CProfile& profile);
  void WriteList(CProfile& profile) const;
  // The menu text of an entry: the path shortened to at most maxLen characters.
  static std::string DisplayName(const std::string& path, int maxLen = 30);

private:
  int m_nSize;
  std::vector<std::string> m_files;
};

struct QuorvinSettings {
  int m_nWidth = 0;
  int m_nHeight = 0;
  COLORREF m_crBackColor = 0;
  COLORREF m_crTextColor = 0;
  COLORREF m_crFocusColor = 0;
  std::string m_strFontName;
  int m_nFontSize = 0;
  int m_bFontItalic = 0;
  int m_bFontUnderline = 0;
  int m_bFontStrikeOut = 0;
  int m_nFontWeight = 0;
  int m_nFontCharSet = 0;
  int m_nLeftBlank = 0;
  int m_nTab = 0;
  int m_nMediaVolume = 0;
  std::string m_strAppPathName;
  std::string m_strRegFileTypes;
  std::string m_strFindFile;
  int m_nPreviewPages = 0;
  int m_nThumbnailSize = 100;  // width of the folder grid's thumbnail box
  int m_bConvertReplace = 0;  // the conversion replaces output names that are taken
  int m_nConvertJobs = 0;     // files converted at once; 0: one per processor core
  // The tool bars and the status bar as the user last left them.
  bool m_bShowToolBar = true;
  bool m_bShowStatusBar = true;

  // Not stored.
  std::string m_strLastPath;
  bool m_bJapanese = false;
  bool m_bSettingsLoaded = false;

  CRecentFileList m_recentFiles;

  // The first group of values (up to "JpegQuality").
  void LoadFirstGroup(const CProfile& profile);
  // "FindFile", "PreviewPages" and the recent-file list; sets m_strLastPath.
  void LoadSecondGroup(const CProfile& profile);
  void LoadSettings(const CProfile& profile) {
    LoadFirstGroup(profile);
    LoadSecondGroup(profile);
  }
  // Writes every value; does nothing when the settings were never loaded.
  void SaveSettings(CProfile& profile) const;
};
