#include "platform/profile/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "platform/codepage/CodePage.h"
#include "platform/fileio/RegularFile.h"
#include "platform/fileio/UserFolders.h"

namespace {

QString Key(const std::string& section, const std::string& entry) {
  return QString::fromStdString(section) + "/" + QString::fromStdString(entry);
}

}  // namespace

std::string CProfile::ConfigFolder() {
  const std::string base = XdgBaseFolder("XDG_CONFIG_HOME", "/.config");
  return base.empty() ? base : base + "/Quorvin";
}

CProfile::CProfile(const std::string& appName) {
  m_strPath = ConfigFolder() + "/" + appName + ".conf";
  const QString path = QString::fromStdString(m_strPath);
  // A pipe or device in the file's place would block the read: it counts as damaged.
  const bool unreadable = QFileInfo::exists(path) && !IsRegularFile(m_strPath);
  if (!unreadable) {
    m_pSettings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    m_pSettings->allKeys();  // the file is parsed on first use
  }
  if (unreadable || m_pSettings->status() == QSettings::FormatError) {
    m_bDamaged = true;
    // Keep the damaged file aside before anything is written over it.
    const QString aside = path + ".damaged";
    QFile::remove(aside);
    const bool moved = QFile::rename(path, aside) || QFile::remove(path);
    // A pipe that cannot be moved is never opened: the defaults apply and nothing is stored.
    if (moved || unreadable) m_pSettings = std::make_unique<QSettings>(moved ? path : QString(), QSettings::IniFormat);
  }
}

CProfile::~CProfile() = default;

int CProfile::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const {
  const QVariant v = m_pSettings->value(Key(section, entry));
  if (!v.isValid()) return defaultValue;
  bool ok = false;
  const int n = v.toString().trimmed().toInt(&ok, 0);
  return ok ? n : defaultValue;
}

std::string CProfile::GetProfileString(const std::string& section, const std::string& entry,
                                       const std::string& defaultValue) const {
  const QVariant v = m_pSettings->value(Key(section, entry));
  if (!v.isValid()) return defaultValue;
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().toStdString();
  if (v.typeId() == QMetaType::QStringList) return CodePage::FromQString(v.toStringList().join(","));
  return CodePage::FromQString(v.toString());
}

void CProfile::WriteProfileInt(const std::string& section, const std::string& entry, int value) {
  m_pSettings->setValue(Key(section, entry), value);
}

void CProfile::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) {
  // Bytes that are not valid in the code page (a file name in another encoding) are kept
  // exactly as a byte array rather than being lost in a conversion.
  if (CodePage::SystemCodePage() == CodePage::CP_UTF8 && !CodePage::IsValidUtf8(value))
    m_pSettings->setValue(Key(section, entry), QByteArray::fromStdString(value));
  else
    m_pSettings->setValue(Key(section, entry), CodePage::ToQString(value));
}

void CProfile::RemoveSection(const std::string& section) { m_pSettings->remove(QString::fromStdString(section)); }

bool CProfile::Flush() {
  QDir().mkpath(QFileInfo(QString::fromStdString(m_strPath)).absolutePath());
  m_pSettings->sync();
  return m_pSettings->status() == QSettings::NoError;
}
