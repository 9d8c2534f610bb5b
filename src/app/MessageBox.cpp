#include "app/MessageBox.h"

#include <QApplication>
#include <cstdio>

bool g_bUnattended = false;

static std::vector<QString>& Messages() {
  static std::vector<QString> messages;
  return messages;
}

const std::vector<QString>& UnattendedMessages() { return Messages(); }

QMessageBox::StandardButton AfxMessageBox(const QString& text, QMessageBox::Icon icon,
                                          QMessageBox::StandardButtons buttons) {
  if (g_bUnattended) {
    Messages().push_back(text);
    std::fprintf(stderr, "quorvin: %s\n", text.toUtf8().constData());
    return QMessageBox::Ok;
  }
  QMessageBox box(icon, "Quorvin", text, buttons, QApplication::activeWindow());
  return static_cast<QMessageBox::StandardButton>(box.exec());
}
