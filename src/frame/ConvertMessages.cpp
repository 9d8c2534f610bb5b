#include "frame/MainFrame.h"

// The conversion worker's messages; handled on the user-interface thread.
void CMainFrame::OnConvertMessage(int message, long long param, const std::string& text) {}
