#include "resources/Strings.h"

#include <QWidget>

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
      {IDS_PATH_NOT_FOUND_NEAREST,
       {"\"%1\" does not exist; showing the nearest folder, %2.", "「%1」が見つかりません。最も近いフォルダ %2 を表示します。"}},
      {IDS_ONLY_FIRST_PATH_OPENED,
       {"Quorvin opens the first path only; these were not opened:\n%1", "開くのは最初のパスだけです。次のパスは開きませんでした:\n%1"}},
      {IDS_PATH_NOT_LISTED_FOLDER,
       {"\"%1\" is not a kind of file Quorvin shows; showing its folder, %2.",
        "「%1」は表示できない種類のファイルです。フォルダ %2 を表示します。"}},
      {IDS_PATH_NOT_LISTED,
       {"\"%1\" is not a kind of file Quorvin shows.",
        "「%1」は表示できない種類のファイルです。"}},
      {IDS_FIND_LABEL, {"Find:", "検索:"}},
      {IDS_FIND_MATCH_CASE, {"Match case", "大文字と小文字を区別"}},
      {IDS_FIND_WHOLE_WORD, {"Whole word", "単語単位"}},
      {IDS_FIND_NEXT, {"Next", "次へ"}},
      {IDS_FIND_PREVIOUS, {"Previous", "前へ"}},
      {IDS_FIND_SEARCHING, {"Searching... %1%", "検索中... %1%"}},
      {IDS_FIND_NOT_FOUND, {"Not found", "見つかりません"}},
      {IDS_FIND_WRAPPED, {"Continued from the other end", "先頭（末尾）から続けて検索しました"}},
      {IDS_TEXT_ROW, {"%1/%2 row", "%1/%2 行"}},
      {IDS_TEXT_COLUMN, {"%1 col", "%1 列"}},
      {IDS_FILE_CHANGED_ON_DISK,
       {"The file has changed on disk. Press F5 to load it again.", "ファイルがディスク上で変更されました。F5 キーで読み込み直します。"}},
      {IDS_OPEN_OUT_OF_MEMORY, {"There is not enough memory to open %1.", "メモリが不足しているため、%1 を開けません。"}},
      {IDS_OPEN_NOT_FOUND, {"%1 was not found.", "%1 が見つかりません。"}},
      {IDS_OPEN_ACCESS_DENIED, {"Access to %1 was denied.", "%1 へのアクセスが拒否されました。"}},
      {IDS_OPEN_TOO_MANY_FILES,
       {"%1 could not be opened because there are too many open files.", "開いているファイルが多すぎるため、%1 を開けませんでした。"}},
      {IDS_OPEN_READ_ERROR, {"An unexpected error occurred while reading %1.", "%1 の読み込み中にエラーが発生しました。"}},
      {IDS_OPEN_FAILED, {"Failed to open document.\n%1", "ドキュメントを開くことに失敗しました。\n%1"}},
      {IDS_PICTURE_UNREADABLE, {"the picture could not be read", "画像を読み込めません"}},
      {IDS_PICTURE_OVER_BUDGET, {"too large for the memory budget", "メモリ予算を超えるため表示できません"}},
      {IDS_PICTURE_TRUNCATED, {"damaged: the data ends early", "壊れています (データが途中で切れています)"}},
      {IDS_PICTURE_SHOWN_AT, {"(shown at %1%)", "(%1% で表示)"}},
      {IDS_LOSS_SIXTEEN_BIT, {"16 bits per channel become 8", "チャンネルあたり 16 ビットは 8 ビットになります"}},
      {IDS_LOSS_TRANSPARENCY, {"transparent parts become black", "透明な部分は黒になります"}},
      {IDS_LOSS_ANIMATION, {"of the animation only the frame on show is saved", "アニメーションは表示中のコマだけが保存されます"}},
      {IDS_NO_EXTENSION, {"Please input the extend of file", "ファイルの拡張子を入力してください"}},
      {IDS_CONVERT_NO_ENCODER, {"no encoder for this file type", "この形式では保存できません"}},
      {IDS_CONVERT_ENCODE_FAILED, {"the picture could not be encoded", "画像を変換できません"}},
      {IDS_CONVERT_WRITE_FAILED, {"the file could not be written (rights or disk space)", "書き込めません (権限またはディスクの空き)"}},
      {IDS_SAVE_FAILED, {"Cannot save %1\n%2", "保存できません: %1\n%2"}},
      {IDS_SAVE_READ_ONLY, {"the file is read-only and was left as it was", "読み取り専用のファイルなので、そのままにしました"}},
      {IDS_SAVE_LOSSES, {"Saved as %1:\n%2", "この形式 (%1) では:\n%2"}},
      {IDS_SOURCE_NOT_FULL_PATH,
       {"Please enter the source folder as a full path (starting with /).", "変換元のフォルダをフルパス (/ で始まるパス) で入力してください。"}},
      {IDS_DEST_NOT_FULL_PATH,
       {"Please enter the destination folder as a full path (starting with /).", "変換先のフォルダをフルパス (/ で始まるパス) で入力してください。"}},
      {IDS_BATCH_FOLDER_FAILED, {"cannot create the folder (%1)", "フォルダを作成できません (%1)"}},
      {IDS_BATCH_OVER_SOURCE, {"not written over a file being converted", "変換元のファイルを上書きしません"}},
      {IDS_BATCH_NAME_TAKEN, {"a file of that name already exists", "同じ名前のファイルが既にあります"}},
      {IDS_BATCH_SAME_OUTPUT, {"same output name as %1", "%1 の変換結果と同じ名前です"}},
      {IDS_BATCH_CONVERTED, {"converted", "変換"}},
      {IDS_BATCH_SKIPPED, {"skipped", "スキップ"}},
      {IDS_BATCH_FAILED, {"failed", "失敗"}},
      {IDS_BATCH_NO_IMAGES, {"No image files were found in %1", "画像ファイルが見つかりません: %1"}},
      {IDS_BATCH_SUMMARY, {"Converted %1, skipped %2, failed %3", "変換 %1、スキップ %2、失敗 %3"}},
      {IDS_BATCH_CANCELLED, {"(cancelled)", "(キャンセルされました)"}},
      {IDS_MEDIA_CONTROLS, {"Media controls", "メディア操作"}},
      {IDS_MEDIA_PLAY, {"Play or pause", "再生/一時停止"}},
      {IDS_MEDIA_STOP, {"Stop", "停止"}},
      {IDS_MEDIA_REVERSE, {"Play backwards", "逆再生"}},
      {IDS_MEDIA_FORWARD, {"Fast forward", "早送り"}},
      {IDS_MEDIA_STEP, {"Step back or on", "コマ送り"}},
      {IDS_MEDIA_POSITION, {"Position", "再生位置"}},
      {IDS_MEDIA_SOUND, {"Sound on or off", "音声オン/オフ"}},
      {IDS_MEDIA_VOLUME, {"Volume", "音量"}},
      {IDS_SHELL_OPEN_DEFAULT, {"&Open with the default application", "既定のプログラムで開く(&O)"}},
      {IDS_SHELL_OPEN_WITH_APP, {"&Open with %1", "%1 で開く(&O)"}},
      {IDS_SHELL_OPEN_WITH_HELP, {"Opens the item with %1.", "%1 で開きます。"}},
      {IDS_SHELL_OPEN_WITH, {"Open Wit&h", "プログラムから開く(&H)"}},
      {IDS_SHELL_COPY, {"&Copy", "コピー(&C)"}},
      {IDS_SHELL_COPY_HELP, {"Copies the item to the clipboard.", "選択した項目をクリップボードにコピーします。"}},
      {IDS_SHELL_TRASH, {"Move to &Trash", "ゴミ箱へ移動(&D)"}},
      {IDS_SHELL_TRASH_HELP, {"Moves the item to the trash.", "選択した項目をゴミ箱へ移動します。"}},
      {IDS_SHELL_PROPERTIES, {"P&roperties", "プロパティ(&R)"}},
      {IDS_SHELL_PROPERTIES_HELP, {"Shows the item's properties.", "選択した項目のプロパティを表示します。"}},
      {IDS_PROP_NAME, {"Name", "名前"}},
      {IDS_PROP_TYPE, {"Type", "種類"}},
      {IDS_PROP_LOCATION, {"Location", "場所"}},
      {IDS_PROP_LINK_TARGET, {"Link target", "リンク先"}},
      {IDS_PROP_SIZE, {"Size", "サイズ"}},
      {IDS_PROP_BYTES, {"%1 bytes", "%1 バイト"}},
      {IDS_PROP_MODIFIED, {"Modified", "更新日時"}},
      {IDS_PROP_ACCESSED, {"Accessed", "アクセス日時"}},
      {IDS_PROP_PERMISSIONS, {"Permissions", "アクセス権"}},
      {IDS_PROP_OWNER, {"Owner", "所有者"}},
      {IDS_PROP_PAGE_GENERAL, {"General", "全般"}},
      {IDS_PROP_PAGE_PHOTO, {"Photo", "写真"}},
      {IDS_PHOTO_CAMERA, {"Camera", "カメラ"}},
      {IDS_PHOTO_LENS, {"Lens", "レンズ"}},
      {IDS_PHOTO_EXPOSURE, {"Exposure", "露出"}},
      {IDS_PHOTO_ISO, {"ISO", "ISO 感度"}},
      {IDS_PHOTO_FOCAL_LENGTH, {"Focal length", "焦点距離"}},
      {IDS_PHOTO_DATE_TAKEN, {"Date taken", "撮影日時"}},
      {IDS_PHOTO_GPS, {"GPS", "GPS"}},
      {IDS_PHOTO_DIMENSIONS, {"Dimensions", "サイズ"}},
      {IDS_PHOTO_COLOUR_PROFILE, {"Colour profile", "カラープロファイル"}},
      {IDS_OPEN_WITH_NOT_ADDED,
       {"\"Open with Quorvin\" could not be added for some types: a file it would change is read-only or may not be "
        "written. Those files were left as they were.",
        "「Quorvin で開く」を追加できない種類があります。変更するファイルが読み取り専用か、書き込む権限がないため、そのままにしました。"}},
      {IDS_MEDIA_CONTROLS_DESC, {"Play, pause, stop, seek and set the volume", "再生・一時停止・停止・再生位置・音量の操作"}},
      {IDS_MEDIA_PLAY_DESC, {"Starts or pauses the playback (Space or K)", "再生を開始または一時停止します (Space または K)"}},
      {IDS_MEDIA_STOP_DESC, {"Stops the playback and goes back to the start", "再生を停止して先頭に戻ります"}},
      {IDS_MEDIA_REVERSE_DESC, {"Plays backwards", "逆方向に再生します"}},
      {IDS_MEDIA_FORWARD_DESC, {"Plays forwards at four times the speed", "4 倍の速さで再生します"}},
      {IDS_MEDIA_STEP_DESC, {"Steps one frame back or on (J or L)", "1 コマ戻る/進む (J または L)"}},
      {IDS_MEDIA_POSITION_DESC, {"Where the playback is; drag it to move there", "再生位置。ドラッグすると移動します"}},
      {IDS_MEDIA_SOUND_DESC, {"Turns the sound off, or on again", "音声を消す/戻す"}},
      {IDS_MEDIA_VOLUME_DESC, {"The loudness of the playback", "再生の音量"}},
      {IDS_ACC_TREE, {"Explorer", "エクスプローラ"}},
      {IDS_ACC_TREE_DESC, {"Folders and files; the one selected is shown on the right", "フォルダとファイル。選んだものを右側に表示します"}},
      {IDS_ACC_FOLDER, {"Folder", "フォルダ"}},
      {IDS_ACC_FOLDER_DESC, {"The folder's entries as thumbnails; Return opens the highlighted one",
                             "フォルダの内容のサムネイル。Enter でハイライトした項目を開きます"}},
      {IDS_ACC_PICTURE, {"Picture", "画像"}},
      {IDS_ACC_PICTURE_DESC, {"The picture on show; Space and Backspace go to the next and previous file",
                              "表示中の画像。Space で次のファイル、Backspace で前のファイルへ"}},
      {IDS_ACC_TEXT, {"Text", "テキスト"}},
      {IDS_ACC_TEXT_DESC, {"The text file on show; Ctrl+F finds text in it", "表示中のテキスト。Ctrl+F で検索します"}},
      {IDS_ACC_MEDIA, {"Audio and video", "音声と動画"}},
      {IDS_ACC_MEDIA_DESC, {"The audio or video file on show, with its control bar", "表示中の音声・動画とコントロールバー"}},
      {IDS_ACC_ZOOM, {"Zoom", "ズーム"}},
      {IDS_ACC_ZOOM_DESC, {"The zoom in percent; type one and press Enter", "拡大率 (%)。入力して Enter を押します"}},
      {IDS_ACC_TOOLBAR_MORE, {"More buttons", "その他のボタン"}},
      {IDS_ACC_TOOLBAR_MORE_DESC, {"The buttons the tool bar has no room for", "ツールバーに収まらないボタン"}},
      {IDS_FIND_TEXT_DESC, {"The text to find; Enter finds the next match", "検索する文字列。Enter で次を検索します"}},
      {IDS_FIND_MATCH_CASE_DESC, {"Capital and small letters must match", "大文字と小文字を区別して検索します"}},
      {IDS_FIND_WHOLE_WORD_DESC, {"Only whole words match", "単語全体が一致するものだけを検索します"}},
      {IDS_FIND_NEXT_DESC, {"Finds the next match (F3)", "次を検索します (F3)"}},
      {IDS_FIND_PREVIOUS_DESC, {"Finds the previous match (Shift+F3)", "前を検索します (Shift+F3)"}},
      {IDS_FIND_CLOSE, {"Close", "閉じる"}},
      {IDS_FIND_CLOSE_DESC, {"Closes the find bar (Escape)", "検索バーを閉じます (Escape)"}},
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

std::string FormatResString(int id, bool japanese, std::initializer_list<std::string_view> args) {
  const std::string format = LoadResString(id, japanese);
  std::string text;
  text.reserve(format.size());
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    const size_t n = i + 1 < format.size() ? static_cast<size_t>(format[i + 1] - '1') : args.size();
    if (c == '%' && n < args.size() && n < 9) {
      text += args.begin()[n];
      ++i;
    } else {
      text += c;
    }
  }
  return text;
}

QString LoadResQString(int id, bool japanese) { return QString::fromStdString(LoadResString(id, japanese)); }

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

void SetAccessibleTexts(QWidget* widget, int nameId, int descriptionId) {
  if (!widget) return;
  const bool japanese = ResourceLanguageIsJapanese();
  widget->setAccessibleName(LoadResQString(nameId, japanese));
  widget->setAccessibleDescription(LoadResQString(descriptionId, japanese));
}
