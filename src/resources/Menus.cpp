#include "resources/Menus.h"

#include "platform/codepage/Encoding.h"
#include "resources/CommandIds.h"
#include "resources/Strings.h"

namespace {

MenuItemDef Item(int id, const char* text) { return {MenuItemDef::Command, id, text, {}}; }
MenuItemDef Sep() { return {MenuItemDef::Separator, 0, {}, {}}; }
MenuItemDef Pop(const char* text, std::vector<MenuItemDef> children) {
  return {MenuItemDef::Popup, 0, text, std::move(children)};
}

// Auto, then every encoding a text can be shown in.
MenuItemDef EncodingMenu(const char* title, const char* autoText) {
  std::vector<MenuItemDef> items{Item(ID_VIEW_ENCODING_AUTO, autoText), Sep()};
  const auto& list = CodePage::TextEncodings();
  for (size_t i = 0; i < list.size() && ID_VIEW_ENCODING_FIRST + static_cast<int>(i) <= ID_VIEW_ENCODING_LAST; ++i)
    items.push_back(Item(ID_VIEW_ENCODING_FIRST + static_cast<int>(i), list[i].pszLabel));
  return Pop(title, std::move(items));
}

std::vector<MenuItemDef> EnglishMain() {
  return {
      Pop("&File", {Item(ID_FILE_OPEN, "&Open...\tCtrl+O"), Item(ID_FILE_SAVE_AS, "Save &As..."), Sep(),
                    Item(ID_FILE_PRINT, "&Print...\tCtrl+P"), Item(ID_FILE_PRINT_PREVIEW, "Print Pre&view"),
                    Item(ID_FILE_PRINT_SETUP, "P&rint Setup..."), Sep(), Item(ID_FILE_MRU_FIRST, "Recent File"),
                    Sep(), Item(ID_APP_EXIT, "E&xit")}),
      Pop("&Edit", {Item(ID_EDIT_UNDO, "&Undo\tCtrl+Z"), Sep(), Item(ID_EDIT_CUT, "Cu&t\tCtrl+X"),
                    Item(ID_EDIT_COPY, "&Copy\tCtrl+C"), Item(ID_EDIT_PASTE, "&Paste\tCtrl+V"), Sep(),
                    Item(ID_EDIT_SELECT_ALL, "Select &All\tCtrl+A"), Sep(), Item(ID_EDIT_FIND, "&Find...\tCtrl+F"),
                    Item(ID_EDIT_REPEAT, "Find &Next\tF3"), Item(ID_EDIT_FIND_PREVIOUS, "Find Pre&vious\tShift+F3"), Sep(),
                    Item(ID_FILE_TRASH, "Move to &Trash\tDel")}),
      Pop("&View",
          {Item(ID_VIEW_EXPLORER, "&Explorer"), Item(ID_VIEW_TOOLBAR, "&Toolbar"),
           Item(ID_VIEW_STATUS_BAR, "&Status Bar"), Sep(),
           Pop("File", {Item(ID_FILE_FIRST, "First\t(Home)"), Item(ID_FILE_PREVIOUS, "Previous\t(Up)"),
                        Item(ID_FILE_NEXT, "Next\t(Down)"), Item(ID_FILE_LAST, "Last\t(End)")}),
           Pop("Image",
               {Item(ID_ZOOM_OUT, "Zoom out\t(Ctrl+Down)"), Item(ID_ZOOM_IN, "Zoom in\t(Ctrl+Up)"),
                Item(ID_ZOOM_FIT, "Fit Image\t(Ctrl+Left)"), Item(ID_ZOOM_FULL, "Full Size\t(Ctrl+Right)"), Sep(),
                Item(ID_IMAGE_TURN_LEFT, "Turn Left\tCtrl + Shift + \xE2\x86\x90"),
                Item(ID_IMAGE_TURN_RIGHT, "Turn Right\tCtrl + Shift + \xE2\x86\x92"),
                Item(ID_IMAGE_MIRROR_HORIZONTAL, "Mirror Horizontal\tCtrl + Shift + \xE2\x86\x91"),
                Item(ID_IMAGE_MIRROR_VERTICAL, "Mirror Vertical\tCtrl + Shift + \xE2\x86\x93"), Sep(),
                Item(ID_VIEW_FULLSCREEN, "Full screen\t(Ctrl+Enter)")}),
           Pop("Thumbnail Size", {Item(ID_VIEW_THUMB_SIZE_STANDARD, "&Standard"), Item(ID_VIEW_THUMB_SIZE_128, "&128"),
                                  Item(ID_VIEW_THUMB_SIZE_192, "1&92"), Item(ID_VIEW_THUMB_SIZE_256, "&256")}),
           Sep(), Item(ID_VIEW_BACKCOLOR, "&Back color"), Item(ID_VIEW_FORECOLOR, "F&ore color"),
           Item(ID_VIEW_FONT, "&Font..."), Sep(), Item(ID_VIEW_REFRESH, "&Refresh\tF5"),
           Item(ID_VIEW_OPTION, "&Option..."), Sep(), EncodingMenu("E&ncoding", "&Auto")}),
      Pop("&Tool", {Item(ID_TOOL_CONVERT, "Format convert ...")}),
      Pop("&Window", {Item(ID_WINDOW_TOPWINDOW, "&TopWindow")}),
      Pop("&Help", {Item(ID_HELP_USING, "&Using help"), Sep(), Item(ID_APP_ABOUT, "&About Quorvin...")}),
  };
}

std::vector<MenuItemDef> JapaneseMain() {
  return {
      Pop("ﾌｧｲﾙ(&F)", {Item(ID_FILE_OPEN, "開く(&O)...\tCtrl+O"), Item(ID_FILE_SAVE_AS, "名前を付けて保存(&A)..."), Sep(),
                       Item(ID_FILE_PRINT, "印刷(&P)...\tCtrl+P"), Item(ID_FILE_PRINT_PREVIEW, "印刷ﾌﾟﾚﾋﾞｭｰ(&V)"),
                       Item(ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀの設定(&R)..."), Sep(), Item(ID_FILE_MRU_FIRST, "最近使ったﾌｧｲﾙ"),
                       Sep(), Item(ID_APP_EXIT, "終了(&X)")}),
      Pop("編集(&E)", {Item(ID_EDIT_UNDO, "元に戻す(&U)\tCtrl+Z"), Sep(), Item(ID_EDIT_CUT, "切り取り(&T)\tCtrl+X"),
                       Item(ID_EDIT_COPY, "ｺﾋﾟｰ(&C)\tCtrl+C"), Item(ID_EDIT_PASTE, "貼り付け(&P)\tCtrl+V"), Sep(),
                       Item(ID_EDIT_SELECT_ALL, "すべて選択(&A)\tCtrl+A"), Sep(), Item(ID_EDIT_FIND, "検索(&F)...\tCtrl+F"),
                       Item(ID_EDIT_REPEAT, "次を検索(&N)\tF3"), Item(ID_EDIT_FIND_PREVIOUS, "前を検索(&V)\tShift+F3"), Sep(),
                       Item(ID_FILE_TRASH, "ゴミ箱へ移動(&D)\tDel")}),
      Pop("表示(&V)",
          {Item(ID_VIEW_EXPLORER, "エクスプローラ(&E)"), Item(ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰ(&T)"),
           Item(ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)"), Sep(),
           Pop("ファイル", {Item(ID_FILE_FIRST, "先頭へ\t(Home)"), Item(ID_FILE_PREVIOUS, "前へ\t(Up)"),
                            Item(ID_FILE_NEXT, "次へ\t(Down)"), Item(ID_FILE_LAST, "最後へ\t(End)")}),
           Pop("イメージ",
               {Item(ID_ZOOM_OUT, "縮小\tCtrl + \xE2\x86\x93"), Item(ID_ZOOM_IN, "拡大\tCtrl + \xE2\x86\x91"),
                Item(ID_ZOOM_FIT, "幅に合わせる\tCtrl + \xE2\x86\x90"), Item(ID_ZOOM_FULL, "実際の大きさ\tCtrl + \xE2\x86\x92"),
                Sep(), Item(ID_IMAGE_TURN_LEFT, "左回転\tCtrl + Shift + \xE2\x86\x90"),
                Item(ID_IMAGE_TURN_RIGHT, "右回転\tCtrl + Shift + \xE2\x86\x92"),
                Item(ID_IMAGE_MIRROR_HORIZONTAL, "水平反転\tCtrl + Shift + \xE2\x86\x91"),
                Item(ID_IMAGE_MIRROR_VERTICAL, "垂直反転\tCtrl + Shift + \xE2\x86\x93"), Sep(),
                Item(ID_VIEW_FULLSCREEN, "全画面\tCtrl + 」")}),
           Pop("サムネイルのサイズ", {Item(ID_VIEW_THUMB_SIZE_STANDARD, "標準(&S)"), Item(ID_VIEW_THUMB_SIZE_128, "&128"),
                                     Item(ID_VIEW_THUMB_SIZE_192, "1&92"), Item(ID_VIEW_THUMB_SIZE_256, "&256")}),
           Sep(), Item(ID_VIEW_BACKCOLOR, "背景...(&B)"), Item(ID_VIEW_FORECOLOR, "前景...(&O)"),
           Item(ID_VIEW_FONT, "フォント...(&F)"), Sep(), Item(ID_VIEW_REFRESH, "最新の情報に更新(&R)\tF5"), Sep(),
           EncodingMenu("エンコード(&N)", "自動判定(&A)")}),
      Pop("ツール(&T)", {Item(ID_TOOL_CONVERT, "一括変換 ..."), Sep(), Item(ID_VIEW_OPTION, "ｵﾌﾟｼｮﾝ(&O)")}),
      Pop("ｳｨﾝﾄﾞ(&W)", {Item(ID_WINDOW_TOPWINDOW, "トップウィンド(&P)")}),
      Pop("ﾍﾙﾌﾟ(&H)", {Item(ID_HELP_USING, "使い方…"), Sep(), Item(ID_APP_ABOUT, "Quorvin について(&A)...")}),
  };
}

}  // namespace

const std::vector<MenuItemDef>& MainMenuResource(bool japanese) {
  static const std::vector<MenuItemDef> en = EnglishMain();
  static const std::vector<MenuItemDef> ja = JapaneseMain();
  return japanese ? ja : en;
}

const std::vector<MenuItemDef>& FilterMenuResource(bool japanese) {
  static const std::vector<MenuItemDef> en = {Item(ID_FILTER_ALL_MEDIA, "All media"), Item(ID_FILTER_IMAGE, "Image"),
                                              Item(ID_FILTER_TEXT, "Text"), Item(ID_FILTER_MOVIE, "Movie"),
                                              Item(ID_FILTER_ALL_FILES, "All files")};
  static const std::vector<MenuItemDef> ja = {Item(ID_FILTER_ALL_MEDIA, "全対象"), Item(ID_FILTER_IMAGE, "イメージ"),
                                              Item(ID_FILTER_MOVIE, "ムービー"), Item(ID_FILTER_TEXT, "テキスト"),
                                              Item(ID_FILTER_ALL_FILES, "すべて")};
  return japanese ? ja : en;
}

const std::vector<MenuItemDef>& TreeFileMenuResource(bool japanese) {
  static const std::vector<MenuItemDef> en = {Item(ID_TREE_OPEN, "Open"), Sep(), Pop(SHELL_POPUP_TEXT, {Sep()})};
  static const std::vector<MenuItemDef> ja = {Item(ID_TOOL_CONVERT, "一括変換 ..."), Sep(),
                                              Item(ID_VIEW_REFRESH, "最新の情報に更新(&R)\tF5"), Sep(),
                                              Pop(SHELL_POPUP_TEXT, {Sep()})};
  return japanese ? ja : en;
}

const std::vector<MenuItemDef>& MainMenuResource() { return MainMenuResource(ResourceLanguageIsJapanese()); }
const std::vector<MenuItemDef>& FilterMenuResource() { return FilterMenuResource(ResourceLanguageIsJapanese()); }
