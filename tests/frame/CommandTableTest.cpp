#include <gtest/gtest.h>

#include <QKeySequence>
#include <set>

#include "frame/CommandTable.h"
#include "resources/CommandIds.h"
#include "resources/Strings.h"

TEST(CommandTable, EveryRowIsComplete) {
  std::set<int> ids;
  std::set<QString> allKeys;
  std::set<std::pair<int, int>> slots;
  for (const CommandDef& row : CommandTable()) {
    for (int id = row.id; id <= row.idLast; ++id) EXPECT_TRUE(ids.insert(id).second) << "twice: " << id;
    EXPECT_EQ(FindCommand(row.idLast), &row) << row.name;
    if (row.handler == CommandHandler::Frame || row.handler == CommandHandler::App)
      EXPECT_NE(row.run, nullptr) << row.name << " has nobody to carry it out";
    else
      EXPECT_EQ(row.run, nullptr) << row.name;
    if (row.bar.nBand >= 0) EXPECT_TRUE(slots.insert({row.bar.nBand, row.bar.nPosition}).second) << row.name;
    if (row.stringId)
      EXPECT_FALSE(LoadResString(row.stringId, false).empty() && LoadResString(row.stringId, true).empty()) << row.name;
    for (const auto* keys : {&row.keys, &row.extraKeys})
      for (const char* k : *keys)
        EXPECT_FALSE(QKeySequence(k, QKeySequence::PortableText).isEmpty()) << row.name << " " << k;
    // A key means one command.
    for (const auto* keys : {&row.keys, &row.extraKeys})
      for (const char* k : *keys)
        EXPECT_TRUE(allKeys.insert(QKeySequence(k, QKeySequence::PortableText).toString()).second) << "twice: " << k;
  }
  EXPECT_EQ(FindCommand(12345), nullptr);
}

TEST(CommandTable, DerivedListsFollowTheRows) {
  const std::vector<int>& all = AllCommandIds();
  const std::set<int> listed(all.begin(), all.end());
  EXPECT_EQ(listed.size(), all.size());
  // The recent files as a range, the picture view's own commands, never a mere slot.
  for (int id : {int(ID_FILE_MRU_FIRST), ID_FILE_MRU_FIRST + 7, int(ID_FILE_MRU_LAST), int(ID_VIEW_FULLSCREEN_TOGGLE),
                 int(ID_FILE_PRINT_DIRECT), int(ID_EDIT_PASTE)})
    EXPECT_TRUE(listed.count(id)) << id;
  EXPECT_FALSE(listed.count(ID_ZOOM_COMBO));

  const std::vector<std::vector<int>> bars = {
      {ID_FILTER, ID_FILE_OPEN, ID_FILE_SAVE_AS, ID_TOOL_CONVERT, ID_VIEW_EXPLORER, ID_HELP_USING},
      {ID_FILE_UP, ID_FILE_FIRST, ID_FILE_PREVIOUS, ID_FILE_NEXT, ID_FILE_LAST},
      {ID_ZOOM_COMBO, ID_ZOOM_OUT, ID_ZOOM_IN, ID_ZOOM_FIT, ID_ZOOM_FULL, ID_VIEW_FULLSCREEN},
      {ID_IMAGE_TURN_LEFT, ID_IMAGE_TURN_RIGHT, ID_IMAGE_MIRROR_HORIZONTAL, ID_IMAGE_MIRROR_VERTICAL}};
  ASSERT_EQ(ToolBarResources().size(), bars.size());
  for (size_t b = 0; b < bars.size(); ++b) EXPECT_EQ(ToolBarResources()[b].buttons, bars[b]) << b;

  struct Row {
    const char* keys;
    int id;
  } keys[] = {{"Ctrl+C", ID_EDIT_COPY}, {"Ctrl+Ins", ID_EDIT_COPY}, {"Shift+Del", ID_EDIT_CUT},
              {"Backspace", ID_FILE_UP}, {"Shift+F6", ID_PREV_PANE}, {"Ctrl+Return", ID_VIEW_FULLSCREEN},
              {"Ctrl+Shift+Down", ID_IMAGE_MIRROR_VERTICAL}, {"F11", ID_VIEW_FULLSCREEN}, {"Ctrl+Q", ID_APP_EXIT},
              {"Ctrl++", ID_ZOOM_IN}, {"Ctrl+=", ID_ZOOM_IN}, {"Ctrl+-", ID_ZOOM_OUT}, {"Ctrl+0", ID_ZOOM_FULL},
              {"Ctrl+F", ID_EDIT_FIND}};
  for (const Row& r : keys) {
    int found = 0;
    for (const AcceleratorDef& acc : AcceleratorTable())
      if (QKeySequence(acc.keys) == QKeySequence(r.keys)) found = acc.id;
    EXPECT_EQ(found, r.id) << r.keys;
  }
}
