#pragma once
// Runs a modal dialog. In an unattended run nobody may ever answer it, so a dialog left
// without input for two minutes counts as cancelled instead of holding the program.

class QDialog;

int ExecModal(QDialog& dialog);
