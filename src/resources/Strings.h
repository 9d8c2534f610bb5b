#pragma once
// The string tables, English and Japanese. The Japanese set is used when the locale's
// language is Japanese.

#include <QString>

class QWidget;
#include <initializer_list>
#include <string>
#include <string_view>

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
  // Start-up.
  IDS_PATH_NOT_FOUND_NEAREST,  // %1 the path asked for, %2 the folder shown
  IDS_ONLY_FIRST_PATH_OPENED,  // %1 the paths not opened, one a line
  IDS_PATH_NOT_LISTED_FOLDER,  // %1 the path asked for, %2 the folder shown
  IDS_PATH_NOT_LISTED,         // %1 the path asked for
  // The text view and its document.
  IDS_FIND_LABEL,
  IDS_FIND_MATCH_CASE,
  IDS_FIND_WHOLE_WORD,
  IDS_FIND_NEXT,
  IDS_FIND_PREVIOUS,
  IDS_FIND_SEARCHING,  // %1 the percentage searched
  IDS_FIND_NOT_FOUND,
  IDS_FIND_WRAPPED,
  IDS_TEXT_ROW,  // %1 the caret's row, %2 the number of rows
  IDS_TEXT_COLUMN,  // %1 the caret's column
  IDS_FILE_CHANGED_ON_DISK,
  IDS_OPEN_OUT_OF_MEMORY,  // %1 the file in the messages that follow
  IDS_OPEN_NOT_FOUND,
  IDS_OPEN_ACCESS_DENIED,
  IDS_OPEN_TOO_MANY_FILES,
  IDS_OPEN_READ_ERROR,
  IDS_OPEN_FAILED,
  // Pictures: their reading, saving and conversion.
  IDS_PICTURE_UNREADABLE,
  IDS_PICTURE_OVER_BUDGET,
  IDS_PICTURE_TRUNCATED,
  IDS_PICTURE_SHOWN_AT,  // %1 the percentage the picture is held at
  IDS_LOSS_SIXTEEN_BIT,
  IDS_LOSS_TRANSPARENCY,
  IDS_LOSS_ANIMATION,
  IDS_NO_EXTENSION,
  IDS_CONVERT_NO_ENCODER,
  IDS_CONVERT_ENCODE_FAILED,
  IDS_CONVERT_WRITE_FAILED,
  IDS_SAVE_FAILED,  // %1 the path, %2 the reason
  IDS_SAVE_READ_ONLY,
  IDS_SAVE_LOSSES,  // %1 the extension, %2 what the format loses, one a line
  IDS_SOURCE_NOT_FULL_PATH,
  IDS_DEST_NOT_FULL_PATH,
  IDS_BATCH_FOLDER_FAILED,  // %1 the reason
  IDS_BATCH_OVER_SOURCE,
  IDS_BATCH_NAME_TAKEN,
  IDS_BATCH_SAME_OUTPUT,  // %1 the earlier file
  IDS_BATCH_CONVERTED,
  IDS_BATCH_SKIPPED,
  IDS_BATCH_FAILED,
  IDS_BATCH_NO_IMAGES,  // %1 the source folder
  IDS_BATCH_SUMMARY,  // %1 converted, %2 skipped, %3 failed
  IDS_BATCH_CANCELLED,
  // The media bar, for screen readers.
  IDS_MEDIA_CONTROLS,
  IDS_MEDIA_PLAY,
  IDS_MEDIA_STOP,
  IDS_MEDIA_REVERSE,
  IDS_MEDIA_FORWARD,
  IDS_MEDIA_STEP,
  IDS_MEDIA_POSITION,
  IDS_MEDIA_SOUND,
  IDS_MEDIA_VOLUME,
  // The desktop's commands for an item, and its properties.
  IDS_SHELL_OPEN_DEFAULT,
  IDS_SHELL_OPEN_WITH_APP,  // %1 the application
  IDS_SHELL_OPEN_WITH_HELP,  // %1 the application
  IDS_SHELL_OPEN_WITH,
  IDS_SHELL_COPY,
  IDS_SHELL_COPY_HELP,
  IDS_SHELL_TRASH,
  IDS_SHELL_TRASH_HELP,
  IDS_SHELL_PROPERTIES,
  IDS_SHELL_PROPERTIES_HELP,
  IDS_PROP_NAME,
  IDS_PROP_TYPE,
  IDS_PROP_LOCATION,
  IDS_PROP_LINK_TARGET,
  IDS_PROP_SIZE,
  IDS_PROP_BYTES,  // %1 the size in bytes
  IDS_PROP_MODIFIED,
  IDS_PROP_ACCESSED,
  IDS_PROP_PERMISSIONS,
  IDS_PROP_OWNER,
  IDS_PROP_PAGE_GENERAL,
  IDS_PROP_PAGE_PHOTO,
  IDS_PHOTO_CAMERA,
  IDS_PHOTO_LENS,
  IDS_PHOTO_EXPOSURE,
  IDS_PHOTO_ISO,
  IDS_PHOTO_FOCAL_LENGTH,
  IDS_PHOTO_DATE_TAKEN,
  IDS_PHOTO_GPS,
  IDS_PHOTO_DIMENSIONS,
  IDS_PHOTO_COLOUR_PROFILE,
  // Options.
  IDS_OPEN_WITH_NOT_ADDED,
  // Move to Trash.
  IDS_TRASH_CONFIRM,  // %1 the file's name
  IDS_TRASH_FAILED,   // %1 the file's name, %2 the reason
  // What screen readers say of the controls: each name's description.
  IDS_MEDIA_CONTROLS_DESC,
  IDS_MEDIA_PLAY_DESC,
  IDS_MEDIA_STOP_DESC,
  IDS_MEDIA_REVERSE_DESC,
  IDS_MEDIA_FORWARD_DESC,
  IDS_MEDIA_STEP_DESC,
  IDS_MEDIA_POSITION_DESC,
  IDS_MEDIA_SOUND_DESC,
  IDS_MEDIA_VOLUME_DESC,
  IDS_ACC_TREE,
  IDS_ACC_TREE_DESC,
  IDS_ACC_FOLDER,
  IDS_ACC_FOLDER_DESC,
  IDS_ACC_PICTURE,
  IDS_ACC_PICTURE_DESC,
  IDS_ACC_TEXT,
  IDS_ACC_TEXT_DESC,
  IDS_ACC_MEDIA,
  IDS_ACC_MEDIA_DESC,
  IDS_ACC_ZOOM,
  IDS_ACC_ZOOM_DESC,
  IDS_ACC_TOOLBAR_MORE,
  IDS_ACC_TOOLBAR_MORE_DESC,
  IDS_FIND_TEXT_DESC,
  IDS_FIND_MATCH_CASE_DESC,
  IDS_FIND_WHOLE_WORD_DESC,
  IDS_FIND_NEXT_DESC,
  IDS_FIND_PREVIOUS_DESC,
  IDS_FIND_CLOSE,
  IDS_FIND_CLOSE_DESC,
  IDS_PROGRAM_STRING_END  // one past the last
};

// A string of the given set with %1, %2, ... replaced by the arguments. The replacement is
// made in one pass, so an argument that holds "%2" (a file name may) stays as it is.
std::string FormatResString(int id, bool japanese, std::initializer_list<std::string_view> args);
// The string of the given set as the text to show.
QString LoadResQString(int id, bool japanese);
// Gives a widget its name and description for screen readers, in the active set.
void SetAccessibleTexts(QWidget* widget, int nameId, int descriptionId);

// A text of the dialogs whose resources are written in Japanese only (the conversion pages,
// the file-type page, the progress dialog): as written in the Japanese set, its English
// counterpart in the English set. A text without one is returned as written.
std::string DialogText(const char* japanese);
std::string DialogText(const char* japanese, bool japaneseSet);
// The same as the text to show.
QString DialogString(const char* japanese);
