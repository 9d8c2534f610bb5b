#pragma once
// The string tables, English and Japanese. The Japanese set is used when the locale's
// language is Japanese.

#include <QString>
#include <string>

// Chooses the active set, once at start-up.
void SetResourceLanguage(bool japanese);
bool ResourceLanguageIsJapanese();
// The string with the given number in the active set; empty when that set has none.
std::string LoadResString(int id);
std::string LoadResString(int id, bool japanese);
// The prompt (before the line feed) and the tool tip (after it) of a command's string.
std::string CommandPrompt(int id);
std::string CommandToolTip(int id);
// The start-up failure message (Japanese set only).
inline constexpr int IDS_OLE_INIT_FAILED = 100;
// Texts the program builds at run time.
enum ProgramStringId : int {
  IDS_DESKTOP = 61440,
  IDS_COMPUTER,
  IDS_HOME,
  IDS_FILE_SYSTEM,
  IDS_PROPERTIES_TITLE,  // "%1" is the item's name
  IDS_TRASH_CONFIRM,     // "%1" is the file's name
  IDS_TRASH_FAILED,      // "%1" the file's name, "%2" the reason
};

// A text of the dialogs whose resources are written in Japanese only (the conversion pages,
// the file-type page, the progress dialog): as written in the Japanese set, its English
// counterpart in the English set. A text without one is returned as written.
std::string DialogText(const char* japanese);
std::string DialogText(const char* japanese, bool japaneseSet);
// The same as the text to show.
QString DialogString(const char* japanese);
