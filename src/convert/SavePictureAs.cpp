#include "convert/SavePictureAs.h"

#include "app/FileTypes.h"
#include "app/MessageBox.h"
#include "app/PathServices.h"
#include "app/QuorvinApp.h"
#include "app/Settings.h"
#include "convert/ConvertImage.h"
#include "convert/ConvertPages.h"
#include "dialogs/QuorvinDialog.h"
#include "frame/FrameServices.h"
#include "image/PictureView.h"
#include "platform/codepage/CodePage.h"
#include "text/QuorvinDoc.h"
#include "platform/fileio/AtomicFile.h"
#include "resources/Strings.h"

void SplitSaveName(const std::string& path, std::string& initialName, std::string& defaultExt) {
  // Only a dot in the file's own name starts an extension.
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = CodePage::FindLastChar(path, '.');
  if (dot == std::string::npos || dot < nameStart) {
    initialName = path;
    defaultExt.clear();
    return;
  }
  initialName = path.substr(0, dot);
  defaultExt = CodePage::ToLowerMB(path.substr(dot + 1));
}

void SavePictureAs(CPictureView& view) {
  if (!view.m_pImage || view.m_pImage->IsEmpty()) return;
  const Imaging::CImage& image = *view.m_pImage;
  bool bBySize = true, bMirrorH = false, bMirrorV = false;
  int nWidth = view.m_sizeDisplay.width(), nHeight = view.m_sizeDisplay.height(), nTurns = 0;
  float fScale = float(nWidth) / float(image.Width());
  if (!ShowPictureSettings(&view, image, bBySize, fScale, nWidth, nHeight, bMirrorH, bMirrorV, nTurns)) return;

  std::string initialName, defaultExt;
  SplitSaveName(view.m_strPath, initialName, defaultExt);
  CQuorvinDialog dialog(false, defaultExt, initialName, OFN_EXPLORER | OFN_OVERWRITEPROMPT,
                        BuildDialogFilter(FT_IMAGE, FTF_WRITABLE), &view);
  if (dialog.DoModal() != QDialog::Accepted) return;
  const std::string path = dialog.GetPathName();
  if (path.empty()) return;

  const bool bJapanese = AfxGetQuorvinApp() && AfxGetQuorvinApp()->m_bJapanese;
  if (IsReadOnlyFile(path)) {
    // A read-only file is never replaced, even though its folder would allow it.
    const std::string text =
        FormatResString(IDS_SAVE_FAILED, bJapanese, {path, LoadResString(IDS_SAVE_READ_ONLY, bJapanese)});
    AfxMessageBox(CodePage::ToQString(text), QMessageBox::Warning);
    return;
  }
  // Before anything is written, say what the chosen format cannot keep.
  const std::string ext = GetFileExtension(GetFileNameOfPath(path));
  const std::string losses = DescribeSaveLosses(image, ext, bJapanese);
  if (!losses.empty()) {
    const std::string text = FormatResString(IDS_SAVE_LOSSES, bJapanese, {ext, losses});
    if (AfxMessageBox(CodePage::ToQString(text), QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel) ==
        QMessageBox::Cancel)
      return;
  }
  // A copy: a save that fails leaves the picture on show as it was.
  Imaging::CImage copy = image;
  const ConvertStatus status =
      ConvertImage(path, bBySize, fScale, nWidth, nHeight, bMirrorH, bMirrorV, nTurns, copy, g_nJpegQuality);
  if (status == ConvertStatus::NoExtension) {
    AfxMessageBox(CodePage::ToQString(NoExtensionMessage(bJapanese)));
    return;
  }
  if (status != ConvertStatus::Ok) {
    const std::string text = FormatResString(IDS_SAVE_FAILED, bJapanese, {path, DescribeConvertStatus(status, bJapanese)});
    AfxMessageBox(CodePage::ToQString(text), QMessageBox::Warning);
    return;
  }

  // The next load reads the written file afresh, even under the same name.
  view.m_strPath.clear();
  CFrameServices* frame = AfxGetFrameServices();
  if (frame && frame->IsExplorerShown()) frame->RefreshTree();
  if (frame) frame->SelectZoomText("100%");
  if (CQuorvinDoc* doc = view.GetDocument()) doc->OnOpenDocument(path);
}
