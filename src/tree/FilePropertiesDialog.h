#pragma once
// The properties of a file or folder: name, type, location, size, dates, permissions, owner.

#include <QDialog>
#include <string>

class CFilePropertiesDialog : public QDialog {
  Q_OBJECT
public:
  CFilePropertiesDialog(const std::string& path, QWidget* parent);

  // Opens a dialog for the path that closes by itself; returns it (null when the path is gone).
  static CFilePropertiesDialog* Show(const std::string& path, QWidget* parent);
};
