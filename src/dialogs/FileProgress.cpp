#include "dialogs/FileProgress.h"

#include <QLabel>
#include <algorithm>
#include <QProgressBar>
#include <QPushButton>

#include "dialogs/DialogUnits.h"
#include "platform/codepage/CodePage.h"
#include "resources/Strings.h"

CFileProgress::CFileProgress(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint) {
  setObjectName("FileProgress");
  const QFont f = font();
  auto place = [&](QWidget* w, int x, int y, int cx, int cy) { w->setGeometry(DialogUnitsToPixels(f, x, y, cx, cy)); };
  // The captions take the room their text needs, whatever the font; the file names start
  // after the wider of the two and end where they always did.
  auto caption = [&](const char* text, int y) {
    auto* label = new QLabel(text, this);
    place(label, 5, y, 16, 8);
    const QSize need = label->sizeHint();
    label->resize(std::max(label->width(), need.width()), std::max(label->height(), need.height()));
    return label;
  };
  m_wndFromCaption = caption("From:", 6);
  m_wndToCaption = caption("To:", 17);
  const QRect names = DialogUnitsToPixels(f, 25, 6, 186, 8);
  const int gap = std::max(2, fontMetrics().averageCharWidth() / 2);
  const int left = std::max(names.left(), std::max(m_wndFromCaption->geometry().right(), m_wndToCaption->geometry().right()) + 1 + gap);
  auto name = [&](const char* text, int y) {
    auto* label = new QLabel(DialogString(text), this);
    const QRect r = DialogUnitsToPixels(f, 25, y, 186, 8);
    label->setGeometry(left, r.top(), std::max(1, r.right() + 1 - left), std::max(r.height(), label->sizeHint().height()));
    return label;
  };
  m_wndFrom = name("から", 6);
  m_wndTo = name("まで", 17);
  m_wndProgress = new QProgressBar(this);
  m_wndProgress->setTextVisible(false);
  place(m_wndProgress, 5, 34, 172, 14);
  m_wndCancel = new QPushButton(DialogString("ｷｬﾝｾﾙ"), this);
  place(m_wndCancel, 181, 34, 30, 14);
  connect(m_wndCancel, &QPushButton::clicked, this, &CFileProgress::cancelRequested);
  setFixedSize(DialogUnitsToPixels(f, 0, 0, 218, 55).size());
}

void CFileProgress::SetFrom(const std::string& text) { m_wndFrom->setText(CodePage::ToQString(text)); }
void CFileProgress::SetTo(const std::string& text) { m_wndTo->setText(CodePage::ToQString(text)); }

void CFileProgress::reject() { Q_EMIT cancelRequested(); }
