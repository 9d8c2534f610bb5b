#include "app/Settings.h"

#include <algorithm>
#include <filesystem>

#include "app/PathServices.h"
#include "platform/fileio/RegularFile.h"
#include "platform/profile/Profile.h"

int g_nJpegQuality = 0;

const char* const DEFAULT_FIND_FILE =
    "*.jpg,*.bmp,*.gif\n"
    "*.txt,*.doc\n"
    "*.htm,*.html\n"
    "*.c,*.cpp,*.h\n"
    "*.frm,*.bas,*.java\n";

void CRecentFileList::Add(const std::string& path) {
  if (path.empty()) return;
  m_files.erase(std::remove(m_files.begin(), m_files.end(), path), m_files.end());
  m_files.insert(m_files.begin(), path);
  if (static_cast<int>(m_files.size()) > m_nSize) m_files.resize(static_cast<size_t>(m_nSize));
}

void CRecentFileList::Remove(int index) {
  if (index >= 0 && index < static_cast<int>(m_files.size())) m_files.erase(m_files.begin() + index);
}

void CRecentFileList::RemovePath(const std::string& path) {
  m_files.erase(std::remove(m_files.begin(), m_files.end(), path), m_files.end());
}

void CRecentFileList::ReadList(const CProfile& profile) {
  m_files.clear();
  for (int i = 1; i <= m_nSize; ++i) {
    std::string f = profile.GetProfileString(RECENT_SECTION, "File" + std::to_string(i), "");
    if (!f.empty()) m_files.push_back(f);
  }
}

void CRecentFileList::WriteList(CProfile& profile) const {
  profile.RemoveSection(RECENT_SECTION);
  for (size_t i = 0; i < m_files.size(); ++i)
    profile.WriteProfileString(RECENT_SECTION, "File" + std::to_string(i + 1), m_files[i]);
}

std::string CRecentFileList::DisplayName(const std::string& path, int maxLen) {
  const size_t limit = static_cast<size_t>(maxLen);
  if (path.size() <= limit) return path;
  // Keep the file name and as much of the leading folder as fits: "/home/.../name.txt".
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() + 5 >= limit) return name.size() <= limit ? name : name.substr(0, limit);
  const size_t keep = limit - name.size() - 5;
  return path.substr(0, keep) + "/.../" + name;
}

void QuorvinSettings::LoadFirstGroup(const CProfile& p) {
  const char* s = SETTINGS_SECTION;
  m_nWidth = p.GetProfileInt(s, "Width", 760);
  m_nHeight = p.GetProfileInt(s, "Height", 560);
  m_crBackColor = static_cast<COLORREF>(p.GetProfileInt(s, "BackColor", 0xCCFFFF));
  m_crTextColor = static_cast<COLORREF>(p.GetProfileInt(s, "TextColor", 0));
  m_crFocusColor = static_cast<COLORREF>(p.GetProfileInt(s, "FocusColor", 170));
  m_strFontName = p.GetProfileString(s, "FontName", "MS Sans Serif");
  m_nFontSize = p.GetProfileInt(s, "FontSize", 16);
  m_bFontItalic = p.GetProfileInt(s, "FontItalic", 0);
  m_bFontUnderline = p.GetProfileInt(s, "FontUnderline", 0);
  m_bFontStrikeOut = p.GetProfileInt(s, "FontStrikeOut", 0);
  m_nFontWeight = p.GetProfileInt(s, "FontWeight", 400);
  m_nFontCharSet = p.GetProfileInt(s, "FontCharSet", 128);
  m_nLeftBlank = p.GetProfileInt(s, "LeftBlank", 3);
  m_nTab = p.GetProfileInt(s, "Tab", 4);
  m_nMediaVolume = p.GetProfileInt(s, "Media_Volume", 50);
  m_strAppPathName = p.GetProfileString(s, "AppPathName", "");
  m_strRegFileTypes = p.GetProfileString(s, "RegFileTypes", "");
  g_nJpegQuality = p.GetProfileInt(s, "JpegQuality", 60);
  m_bSettingsLoaded = true;
}

void QuorvinSettings::LoadSecondGroup(const CProfile& p) {
  m_strFindFile = p.GetProfileString(SETTINGS_SECTION, "FindFile", DEFAULT_FIND_FILE);
  if (m_strFindFile.empty()) m_strFindFile = DEFAULT_FIND_FILE;
  m_nPreviewPages = p.GetProfileInt(SETTINGS_SECTION, "PreviewPages", 0);
  m_nThumbnailSize = p.GetProfileInt(SETTINGS_SECTION, "ThumbnailSize", 100);
  m_bConvertReplace = p.GetProfileInt(SETTINGS_SECTION, "ConvertReplace", 0) != 0 ? 1 : 0;
  m_nConvertJobs = std::max(0, p.GetProfileInt(SETTINGS_SECTION, "ConvertJobs", 0));
  m_bShowToolBar = p.GetProfileInt(SETTINGS_SECTION, "ToolBar", 1) != 0;
  m_bShowStatusBar = p.GetProfileInt(SETTINGS_SECTION, "StatusBar", 1) != 0;
  m_recentFiles.ReadList(p);
  if (!m_recentFiles.IsEmpty()) m_strLastPath = m_recentFiles.Files().front();
  // A pipe or device in the list is not opened again at every start: its folder is shown.
  std::error_code error;
  if (IsSpecialFile(m_strLastPath) && !std::filesystem::is_directory(m_strLastPath, error))
    m_strLastPath = GetFolderOfPath(m_strLastPath);
}

void QuorvinSettings::SaveSettings(CProfile& p) const {
  if (!m_bSettingsLoaded) return;
  const char* s = SETTINGS_SECTION;
  p.WriteProfileInt(s, "Width", m_nWidth);
  p.WriteProfileInt(s, "Height", m_nHeight);
  p.WriteProfileInt(s, "BackColor", static_cast<int>(m_crBackColor));
  p.WriteProfileInt(s, "TextColor", static_cast<int>(m_crTextColor));
  p.WriteProfileInt(s, "FocusColor", static_cast<int>(m_crFocusColor));
  p.WriteProfileString(s, "FontName", m_strFontName);
  p.WriteProfileInt(s, "FontSize", m_nFontSize);
  p.WriteProfileInt(s, "FontItalic", m_bFontItalic);
  p.WriteProfileInt(s, "FontUnderline", m_bFontUnderline);
  p.WriteProfileInt(s, "FontStrikeOut", m_bFontStrikeOut);
  p.WriteProfileInt(s, "FontWeight", m_nFontWeight);
  p.WriteProfileInt(s, "FontCharSet", m_nFontCharSet);
  p.WriteProfileInt(s, "LeftBlank", m_nLeftBlank);
  p.WriteProfileInt(s, "Tab", m_nTab);
  p.WriteProfileString(s, "FindFile", m_strFindFile);
  p.WriteProfileInt(s, "Media_Volume", m_nMediaVolume);
  p.WriteProfileString(s, "AppPathName", m_strAppPathName);
  p.WriteProfileString(s, "RegFileTypes", m_strRegFileTypes);
  p.WriteProfileInt(s, "JpegQuality", g_nJpegQuality);
  p.WriteProfileInt(s, "PreviewPages", m_nPreviewPages);
  p.WriteProfileInt(s, "ThumbnailSize", m_nThumbnailSize);
  p.WriteProfileInt(s, "ConvertReplace", m_bConvertReplace);
  p.WriteProfileInt(s, "ConvertJobs", m_nConvertJobs);
  p.WriteProfileInt(s, "ToolBar", m_bShowToolBar ? 1 : 0);
  p.WriteProfileInt(s, "StatusBar", m_bShowStatusBar ? 1 : 0);
  m_recentFiles.WriteList(p);
}
