#pragma once
// The per-user profile store: an INI file at $XDG_CONFIG_HOME/Quorvin/<application>.conf
// with sections and named values; integers are stored as numbers, strings as text.

#include <memory>
#include <string>

class QSettings;

class CProfile {
public:
  // appName is the application's name, which names the file.
  explicit CProfile(const std::string& appName);
  ~CProfile();

  int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const;
  std::string GetProfileString(const std::string& section, const std::string& entry,
                               const std::string& defaultValue) const;
  void WriteProfileInt(const std::string& section, const std::string& entry, int value);
  void WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
  // Removes a whole section.
  void RemoveSection(const std::string& section);

  // Writes pending changes to disk. The file is replaced atomically, so a failed write
  // (no rights, full disk) leaves the previous file as it was. Returns false on failure.
  bool Flush();

  // True when the file existed but could not be parsed.
  bool WasDamaged() const { return m_bDamaged; }
  const std::string& FilePath() const { return m_strPath; }

  // $XDG_CONFIG_HOME (or ~/.config) followed by /Quorvin.
  static std::string ConfigFolder();

private:
  std::string m_strPath;
  std::unique_ptr<QSettings> m_pSettings;
  bool m_bDamaged = false;
};
