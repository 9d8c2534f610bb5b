#pragma once
// What screen readers see of the folder grid: a list whose items are the cells, each with the
// entry's name and its description line.

class CFolderView;

// Makes the folder view known to the accessibility framework (once per program).
void InstallFolderAccessibility();
// The view shows another folder: its items are new.
void NotifyFolderAccessibilityReset(CFolderView* view);
// The keyboard moved the hot cell.
void NotifyFolderAccessibilityFocus(CFolderView* view, int index);
