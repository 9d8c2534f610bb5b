#pragma once
// The folder choice: the desktop's folder browser, limited to real folders.

#include <string>

class QWidget;

struct FolderBrowseRequest {
  QWidget* hwndOwner = nullptr;
  std::string strResult;   // receives the chosen folder
  std::string strRoot;     // empty: anywhere; otherwise the choice must lie inside it
  std::string strInitial;  // empty: no selection
  std::string strTitle;    // empty: "Open Folder"
};

// True when a folder was chosen (its path is then in strResult); false when the user
// cancelled or anything failed.
bool BrowseForFolder(FolderBrowseRequest& request);
// The chosen folder's path, or "" when nothing was chosen.
std::string PickFolder(const std::string& initial, const std::string& title);
