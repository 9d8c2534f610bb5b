#pragma once
// Save As for the picture on show: the "Picture Setting" sheet, the save dialog, the picture
// written in the format of the chosen name, and the written file opened in its place.

#include <string>

class CPictureView;

// The name the save dialog proposes and its default extension, from the shown file's path:
// "/p/a.JPG" -> "/p/a" and "jpg"; a name without a dot gives the whole path and "".
void SplitSaveName(const std::string& path, std::string& initialName, std::string& defaultExt);

void SavePictureAs(CPictureView& view);
