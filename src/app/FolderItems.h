#pragma once
// The entries of the folder selected in the tree, filled by the tree and shown by the
// folder view.

#include <QIcon>
#include <memory>
#include <string>
#include <vector>

class QTreeWidgetItem;

struct FolderItem {
  QTreeWidgetItem* hItem = nullptr;  // the tree item of the entry
  QIcon hIcon;                       // the entry's large icon
  std::string szPath;                // full path (empty for virtual items)
  std::string szName;                // display name
};

using FolderItemList = std::vector<std::unique_ptr<FolderItem>>;

// Created empty at start-up, released at shutdown.
extern std::unique_ptr<FolderItemList> g_folderItems;
// The file named on the command line, until the tree has been pointed at it.
extern std::string g_strCmdLineFile;
