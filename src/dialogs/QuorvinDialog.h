#pragma once
// The program's file dialog: the toolkit's, with the filter entry that holds the default
// extension selected at the start.

#include <QFileDialog>
#include <QStringList>
#include <string>

// Dialog flags the program passes.
enum : unsigned {
  OFN_OVERWRITEPROMPT = 0x00000002,
  OFN_EXPLORER = 0x00080000,
};

// The 1-based entry of a "description|patterns|..." filter whose patterns contain the
// extension (the last such entry); 0 when the extension or filter is empty or none matches.
int PreselectFilterIndex(const std::string& defExt, const std::string& filter);
// The same filter as the toolkit's name filters: "JPEG File (*.jpg *.jpeg)".
QStringList ToNameFilters(const std::string& filter);

class CQuorvinDialog : public QFileDialog {
  Q_OBJECT
public:
  CQuorvinDialog(bool bOpenFileDialog, const std::string& defExt, const std::string& fileName, unsigned flags,
                 const std::string& filter, QWidget* parent);

  int DoModal();
  // The chosen file's byte path (empty before OK).
  std::string GetPathName() const;
  int m_nFilterIndex = 0;  // 1-based; 0 leaves the toolkit's choice

  void accept() override;

private:
  std::string m_strInitialPath;  // the proposed file's bytes
  std::string m_strTypedPath;    // a name with quotes, taken as typed
};
