#include "resources/Strings.h"

#include <map>
#include <unordered_map>

#include "app/QuorvinApp.h"

namespace {

struct Row {
  const char* en;  // nullptr: the English set has no such string
  const char* ja;
};

const std::map<int, Row>& Table() {
  static const std::map<int, Row> table = {
      {100, {nullptr, "OLE の初期化に失敗しました。 OLE ﾗｲﾌﾞﾗﾘのﾊﾞｰｼﾞｮﾝが正しいことを確認してください。"}},
      {218, {"Turn Left\nTurn Left", "画像を左に回転する\n左回転"}},
      {219, {"Turn Right\nTurn Right", "画像を右に回転する\n右回転"}},
      {220, {"Mirror Horizontal\nMirror Horizontal", "画像を水平反転する\n水平反転"}},
      {221, {"Mirror Vertical\nMirror Vertical", "画像を垂直反転する\n垂直反転"}},
      {32771, {"Change the font\nFont", "フォントを変更\nフォント"}},
      {32772, {"Change the forecolor\nForecolor", "前景を変更\n前景"}},
      {32773, {"Change the backcolor\nBackcolor", "背景を変更\n背景"}},
      {32779, {"Bring the window to top\nTop window", "ウィンドを一番前に設定\nトップウィンド"}},
      {32781, {"Setting of Quorvin\nOption", "ｵﾌﾟｼｮﾝの変更"}},
      {32784, {"Show or hide Explorer\nToggle Explorer", "エクスプローラを表示/非表示\nエクスプローラ"}},
      {32787, {"Refresh the directory", "オブジェクトを最新の状態に更新します。"}},
      {32788, {"Refresh all the directory", "すべてのオブジェクトを最新の状態に更新します。"}},
      {32791, {"Save the active document with a new name\nSave As", "作業中のﾌｧｲﾙを新しい名前で保存\n名前をつけて保存"}},
      {32794, {"Zoom out\nZoom out(Ctrl+Down)", "イメージを縮小する\n縮小(Ctrl+Down)"}},
      {32795, {"Zoom in\nZoom in(Ctrl+Up)", "イメージを拡大する\n拡大(Ctrl+Up)"}},
      {32796, {"Fit Image\nFit Image(Ctrl+Left)", "イメージのサイズを幅に合わせる\n幅に合わせる(Ctrl+Left)"}},
      {32799, {"Full Size\nFull Size(Ctrl+Right)", "実際の大きさ\n実際の大きさ(Ctrl+Right)"}},
      {32800, {"Next file\nNext(Down)", "次のファイル\n次へ(Down)"}},
      {32801, {"Previous file\nPrevious(Up)", "前のファイル\n前へ(Up)"}},
      {32802, {"First file\nFirst(Home)", "一番前のファイル\n先頭へ(Home)"}},
      {32803, {"Last file\nLast(End)", "一番最後のファイル\n最後へ(End)"}},
      {32810, {"Full screen\nFull screen(Ctrl+Enter)", "全画面表示\n全画面(Ctrl+Enter)"}},
      {32819, {nullptr, "既存のﾌｧｲﾙを開く\n開く"}},
      {32825, {"Filter\nFilter", "フィルター\nフィルター"}},
      {32831, {"return to the parent folder\nGo up(Back space)", "上のフォルダに移動\n上へ(Back space)"}},
      {32838, {"Format Convert\nFormat Convert ...", "一括変換\n一括変換 ..."}},
      {57344, {"", "Quorvin"}},
      {57345, {" ", " "}},
      {57600, {"Create a new document\nNew", "新規にﾌｧｲﾙを作成\n新規ﾌｧｲﾙ"}},
      {57601, {"Open an existing document\nOpen", "既存のﾌｧｲﾙを開く\n開く"}},
      {57606, {"Change the printer and printing options\nPrint Setup", "ﾌﾟﾘﾝﾀ/印刷ｵﾌﾟｼｮﾝの変更\n印刷設定"}},
      {57607, {"Print the active document\nPrint", "作業中のﾌｧｲﾙを印刷\n印刷"}},
      {57609, {"Display full pages\nPrint Preview", "印刷ｲﾒｰｼﾞを表示\n印刷ﾌﾟﾚﾋﾞｭｰ"}},
      {57616, {"Open the Document", "指定のﾌｧｲﾙを開く"}},
      {57634, {"Copy the selection and put it on the Clipboard\nCopy", "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\nｺﾋﾟｰ"}},
      {57635, {"Cut the selection and put it on the Clipboard\nCut", "選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\n切り取り"}},
      {57637, {"Insert Clipboard contents\nPaste", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け\n貼り付け"}},
      {57642, {"Select the entire document\nSelect All", "ﾌｧｲﾙ内のすべてを選択\nすべて選択"}},
      {57643, {"Undo the last action\nUndo", "直前に行った動作を元に戻す\n元に戻す"}},
      {57664, {"About the copyright and version\nAbout Quorvin", "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nQuorvin について"}},
      {57665, {nullptr, "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示\n終了"}},
      {57668, {"Display the shortcut keys\nUsing help", "主にはショットカットの説明\n使い方説明"}},
      {57680, {nullptr, "次のｳｨﾝﾄﾞｳに切り替える\n次のﾍﾟｲﾝ"}},
      {57681, {nullptr, "前のｳｨﾝﾄﾞｳに切り替える\n前のﾍﾟｲﾝ"}},
      {59392, {"Show or hide the toolbar\nToggle ToolBar", "ﾂｰﾙ ﾊﾞｰの 表示/非表示\nﾂｰﾙ ﾊﾞｰの表示切り替え"}},
      {59393, {"Show or hide the status bar\nToggle StatusBar", "ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示切り替え"}},
  };
  return table;
}

bool ActiveSetIsJapanese() {
  const CQuorvinApp* app = AfxGetQuorvinApp();
  return app && app->m_bJapanese;
}

}  // namespace

std::string LoadResString(int id, bool japanese) {
  const auto it = Table().find(id);
  if (it == Table().end()) return {};
  const char* s = japanese ? it->second.ja : it->second.en;
  return s ? s : "";
}

std::string LoadResString(int id) { return LoadResString(id, ActiveSetIsJapanese()); }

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
      {"変更", "Change..."},
      {"全て選択", "Select All"},
      {"クリア", "Clear"},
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

std::string DialogText(const char* japanese) { return DialogText(japanese, ActiveSetIsJapanese()); }

QString DialogString(const char* japanese) { return QString::fromStdString(DialogText(japanese)); }
