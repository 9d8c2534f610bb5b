#include "resources/Strings.h"

#include <map>
#include <unordered_map>

#include "resources/CommandIds.h"

namespace {

struct Row {
  const char* en;  // nullptr: the English set has no such string
  const char* ja;
};

const std::map<int, Row>& Table() {
  static const std::map<int, Row> table = {
      {IDS_OLE_INIT_FAILED, {nullptr, "OLE の初期化に失敗しました。 OLE ﾗｲﾌﾞﾗﾘのﾊﾞｰｼﾞｮﾝが正しいことを確認してください。"}},
      {ID_IMAGE_TURN_LEFT, {"Turn Left\nTurn Left", "画像を左に回転する\n左回転"}},
      {ID_IMAGE_TURN_RIGHT, {"Turn Right\nTurn Right", "画像を右に回転する\n右回転"}},
      {ID_IMAGE_MIRROR_HORIZONTAL, {"Mirror Horizontal\nMirror Horizontal", "画像を水平反転する\n水平反転"}},
      {ID_IMAGE_MIRROR_VERTICAL, {"Mirror Vertical\nMirror Vertical", "画像を垂直反転する\n垂直反転"}},
      {ID_VIEW_FONT, {"Change the font\nFont", "フォントを変更\nフォント"}},
      {ID_VIEW_FORECOLOR, {"Change the forecolor\nForecolor", "前景を変更\n前景"}},
      {ID_VIEW_BACKCOLOR, {"Change the backcolor\nBackcolor", "背景を変更\n背景"}},
      {ID_WINDOW_TOPWINDOW, {"Bring the window to top\nTop window", "ウィンドを一番前に設定\nトップウィンド"}},
      {ID_VIEW_OPTION, {"Setting of Quorvin\nOption", "ｵﾌﾟｼｮﾝの変更"}},
      {ID_VIEW_EXPLORER, {"Show or hide Explorer\nToggle Explorer", "エクスプローラを表示/非表示\nエクスプローラ"}},
      {ID_VIEW_REFRESH, {"Refresh the directory", "オブジェクトを最新の状態に更新します。"}},
      {ID_VIEW_REFRESH_ALL, {"Refresh all the directory", "すべてのオブジェクトを最新の状態に更新します。"}},
      {ID_FILE_SAVE_AS, {"Save the active document with a new name\nSave As", "作業中のﾌｧｲﾙを新しい名前で保存\n名前をつけて保存"}},
      {ID_ZOOM_OUT, {"Zoom out\nZoom out(Ctrl+Down)", "イメージを縮小する\n縮小(Ctrl+Down)"}},
      {ID_ZOOM_IN, {"Zoom in\nZoom in(Ctrl+Up)", "イメージを拡大する\n拡大(Ctrl+Up)"}},
      {ID_ZOOM_FIT, {"Fit Image\nFit Image(Ctrl+Left)", "イメージのサイズを幅に合わせる\n幅に合わせる(Ctrl+Left)"}},
      {ID_ZOOM_FULL, {"Full Size\nFull Size(Ctrl+Right)", "実際の大きさ\n実際の大きさ(Ctrl+Right)"}},
      {ID_FILE_NEXT, {"Next file\nNext(Down)", "次のファイル\n次へ(Down)"}},
      {ID_FILE_PREVIOUS, {"Previous file\nPrevious(Up)", "前のファイル\n前へ(Up)"}},
      {ID_FILE_FIRST, {"First file\nFirst(Home)", "一番前のファイル\n先頭へ(Home)"}},
      {ID_FILE_LAST, {"Last file\nLast(End)", "一番最後のファイル\n最後へ(End)"}},
      {ID_VIEW_FULLSCREEN, {"Full screen\nFull screen(Ctrl+Enter)", "全画面表示\n全画面(Ctrl+Enter)"}},
      {ID_TREE_OPEN, {nullptr, "既存のﾌｧｲﾙを開く\n開く"}},
      {ID_FILTER, {"Filter\nFilter", "フィルター\nフィルター"}},
      {ID_FILE_UP, {"return to the parent folder\nGo up(Back space)", "上のフォルダに移動\n上へ(Back space)"}},
      {ID_TOOL_CONVERT, {"Format Convert\nFormat Convert ...", "一括変換\n一括変換 ..."}},
      {ID_VIEW_THUMB_SIZE_STANDARD, {"Show thumbnails at the standard size\nStandard thumbnails", "サムネイルを標準のサイズで表示\n標準"}},
      {ID_VIEW_THUMB_SIZE_128, {"Show thumbnails 128 pixels wide\nThumbnails 128", "サムネイルを幅 128 ピクセルで表示\n128"}},
      {ID_VIEW_THUMB_SIZE_192, {"Show thumbnails 192 pixels wide\nThumbnails 192", "サムネイルを幅 192 ピクセルで表示\n192"}},
      {ID_VIEW_THUMB_SIZE_256, {"Show thumbnails 256 pixels wide\nThumbnails 256", "サムネイルを幅 256 ピクセルで表示\n256"}},
      {ID_APP_TITLE, {"", "Quorvin"}},
      {ID_IDLE_MESSAGE, {" ", " "}},
      {ID_FILE_NEW, {"Create a new document\nNew", "新規にﾌｧｲﾙを作成\n新規ﾌｧｲﾙ"}},
      {ID_FILE_OPEN, {"Open an existing document\nOpen", "既存のﾌｧｲﾙを開く\n開く"}},
      {ID_FILE_PRINT_SETUP, {"Change the printer and printing options\nPrint Setup", "ﾌﾟﾘﾝﾀ/印刷ｵﾌﾟｼｮﾝの変更\n印刷設定"}},
      {ID_FILE_PRINT, {"Print the active document\nPrint", "作業中のﾌｧｲﾙを印刷\n印刷"}},
      {ID_FILE_PRINT_PREVIEW, {"Display full pages\nPrint Preview", "印刷ｲﾒｰｼﾞを表示\n印刷ﾌﾟﾚﾋﾞｭｰ"}},
      {ID_FILE_MRU_FIRST, {"Open the Document", "指定のﾌｧｲﾙを開く"}},
      {ID_EDIT_COPY, {"Copy the selection and put it on the Clipboard\nCopy", "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\nｺﾋﾟｰ"}},
      {ID_EDIT_CUT, {"Cut the selection and put it on the Clipboard\nCut", "選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\n切り取り"}},
      {ID_EDIT_PASTE, {"Insert Clipboard contents\nPaste", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け\n貼り付け"}},
      {ID_EDIT_SELECT_ALL, {"Select the entire document\nSelect All", "ﾌｧｲﾙ内のすべてを選択\nすべて選択"}},
      {ID_EDIT_UNDO, {"Undo the last action\nUndo", "直前に行った動作を元に戻す\n元に戻す"}},
      {ID_FILE_TRASH, {"Move the file to the trash\nMove to Trash (Del)", "ファイルをゴミ箱へ移動\nゴミ箱へ移動(Del)"}},
      {ID_APP_ABOUT, {"About the copyright and version\nAbout Quorvin", "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nQuorvin について"}},
      {ID_APP_EXIT, {nullptr, "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示\n終了"}},
      {ID_HELP_USING, {"Display the shortcut keys\nUsing help", "主にはショットカットの説明\n使い方説明"}},
      {ID_NEXT_PANE, {nullptr, "次のｳｨﾝﾄﾞｳに切り替える\n次のﾍﾟｲﾝ"}},
      {ID_PREV_PANE, {nullptr, "前のｳｨﾝﾄﾞｳに切り替える\n前のﾍﾟｲﾝ"}},
      {ID_VIEW_TOOLBAR, {"Show or hide the toolbar\nToggle ToolBar", "ﾂｰﾙ ﾊﾞｰの 表示/非表示\nﾂｰﾙ ﾊﾞｰの表示切り替え"}},
      {ID_VIEW_STATUS_BAR, {"Show or hide the status bar\nToggle StatusBar", "ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示切り替え"}},
      {IDS_DESKTOP, {"Desktop", "デスクトップ"}},
      {IDS_COMPUTER, {"Computer", "コンピュータ"}},
      {IDS_HOME, {"Home", "ホーム"}},
      {IDS_FILE_SYSTEM, {"File System", "ファイル システム"}},
      {IDS_PROPERTIES_TITLE, {"%1 Properties", "%1 のプロパティ"}},
      {IDS_TRASH_CONFIRM, {"Move \"%1\" to the trash?", "「%1」をゴミ箱へ移動しますか?"}},
      {IDS_TRASH_FAILED, {"\"%1\" could not be moved to the trash; nothing was deleted.\n\n%2",
                          "「%1」をゴミ箱へ移動できませんでした。何も削除していません。\n\n%2"}},
  };
  return table;
}

bool g_bJapaneseSet = false;

}  // namespace

void SetResourceLanguage(bool japanese) { g_bJapaneseSet = japanese; }
bool ResourceLanguageIsJapanese() { return g_bJapaneseSet; }

std::string LoadResString(int id, bool japanese) {
  const auto it = Table().find(id);
  if (it == Table().end()) return {};
  const char* s = japanese ? it->second.ja : it->second.en;
  return s ? s : "";
}

std::string LoadResString(int id) { return LoadResString(id, g_bJapaneseSet); }

std::string CommandPrompt(int id) {
  const std::string s = LoadResString(id);
  const size_t nl = s.find('\n');
  return nl == std::string::npos ? s : s.substr(0, nl);
}

std::string CommandToolTip(int id) {
  const std::string s = LoadResString(id);
  const size_t nl = s.find('\n');
  return nl == std::string::npos ? std::string() : s.substr(nl + 1);
}

namespace {

const std::unordered_map<std::string, const char*>& EnglishDialogTexts() {
  static const std::unordered_map<std::string, const char*> table = {
      // The folder page of Convert Files.
      {"フォルダ選択", "Folders"},
      {"変換元：", "Source:"},
      {"変換先：", "Destination:"},
      {"選択", "Browse..."},
      {"サブフォルダを含む", "Include subfolders"},
      {"既存のファイルを置き換える", "Replace existing files"},
      {"ファイルのフォーマット", "File format"},
      {"変更しない", "Keep the format"},
      {"変更する", "Convert to"},
      // The size page.
      {"サイズ", "Size"},
      {"倍率", "Percentage"},
      {"縦横比を固定する", "Keep the aspect ratio"},
      {"幅：", "Width:"},
      {"高さ：", "Height:"},
      // The flip and rotate page.
      {"反転と回転", "Flip and Rotate"},
      {"水平", "Horizontal"},
      {"垂直", "Vertical"},
      {"左", "Left"},
      {"右", "Right"},
      // The JPEG page.
      {"JPGファイルの設定", "JPEG Settings"},
      {"精度：", "Quality:"},
      {"整数を入力してください。", "Please enter a whole number."},
      {"%1 から %2 までの整数を入力してください。", "Please enter a whole number from %1 to %2."},
      // The file-type page of Option.
      {"ファイル関連", "File Types"},
      {"コンテキストメニューに関する設定です。\n"
       "ファイルをチェックした場合、エクスプローラでそのタイプのファイルに右クリックすると本プログラムで開くというアイテムが出てきます。",
       "Show Quorvin in the file manager's Open With menu.\n"
       "Files of the ticked types offer to open with the program below; their default application stays as it is."},
      {"変更", "C&hange..."},
      {"全て選択", "&Select All"},
      {"クリア", "C&lear"},
      // The progress dialog and the sheets' buttons.
      {"から", "From"},
      {"まで", "To"},
      {"ｷｬﾝｾﾙ", "Cancel"},
      {"キャンセル", "Cancel"},
  };
  return table;
}

}  // namespace

std::string DialogText(const char* japanese, bool japaneseSet) {
  if (japaneseSet) return japanese;
  const auto& table = EnglishDialogTexts();
  const auto it = table.find(japanese);
  return it == table.end() ? std::string(japanese) : std::string(it->second);
}

std::string DialogText(const char* japanese) { return DialogText(japanese, ResourceLanguageIsJapanese()); }

QString DialogString(const char* japanese) { return QString::fromStdString(DialogText(japanese)); }
