#pragma once
// Message boxes. A scripted or test run is unattended: a message is recorded (and written
// to standard error) instead of waiting for a click that never comes.

#include <QMessageBox>
#include <QString>
#include <vector>

extern bool g_bUnattended;
// Messages shown so far in an unattended run.
const std::vector<QString>& UnattendedMessages();

QMessageBox::StandardButton AfxMessageBox(const QString& text, QMessageBox::Icon icon = QMessageBox::Information,
                                          QMessageBox::StandardButtons buttons = QMessageBox::Ok);
