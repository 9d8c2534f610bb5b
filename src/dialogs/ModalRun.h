#pragma once
// Runs a modal dialog. In an unattended run nobody may ever answer it, so a dialog left
// without input for two minutes counts as cancelled instead of holding the program.

class QDialog;

inline constexpr int UNATTENDED_IDLE_MS = 120'000;

int ExecModal(QDialog& dialog, int idleMs = UNATTENDED_IDLE_MS);
