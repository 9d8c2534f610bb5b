#pragma once
// Icons of namespace entries from the desktop's icon theme. Each icon is looked up once per
// type and shared by every entry of that type, so listing a large folder loads no icon per
// file.

#include <QIcon>
#include <string>

#include "platform/shell/ShellNamespace.h"

namespace Shell {

enum class IconKind { Small, Large, Open };

// The entry's icon. A QIcon holds every size, so Small and Large differ only in the size the
// caller draws; Open is the opened-folder icon for folders and the plain icon otherwise.
// Links carry the link overlay.
QIcon GetEntryIcon(const ShellEntry& entry, IconKind kind);

// The tree's icon of an entry: for folders the opened folder is the selected-state image.
QIcon GetTreeIcon(const ShellEntry& entry);

// The icon of a file type, from the name alone (the extension, or the whole name).
QIcon GetFileTypeIcon(const std::string& fileName);

}  // namespace Shell
