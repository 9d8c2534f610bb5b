#pragma once
// One image scaled, mirrored, turned and encoded to a path: the step the batch conversion
// takes for every file and Save As takes for the picture on show.

#include <string>

#include "platform/imaging/Image.h"

// The settings of one conversion run.
struct ConvertOptions {
  std::string strSourceFolder;
  std::string strDestFolder;
  bool bSubfolders = true;
  std::string strTargetExt;  // "bmp", "jpg", "png", "gif", "tif", "webp"; empty keeps each file's format and name
  bool bBySize = false;
  bool bKeepRatio = false;   // with bBySize: fit each picture inside nWidth × nHeight, its shape kept
  float fScale = 1.0f;
  int nWidth = 1024;
  int nHeight = 768;
  bool bMirrorH = false;
  bool bMirrorV = false;
  int nTurns = 0;  // quarter turns to the right, 0..3
  bool bOverwrite = false;  // an output name that is taken is replaced (never a source)
  int nJobs = 0;            // files converted at once; 0: one per processor core
};

enum class ConvertStatus {
  Ok,
  NoExtension,   // the output name has no extension
  NoEncoder,     // no encoder for the extension's MIME type
  NoImage,       // the source did not decode, or the scaled size is empty
  EncodeFailed,
  WriteFailed,   // the target could not be written (rights, full disk, ...)
};

// "image/" followed by the MIME text of a lower-case extension ("jpg" -> "image/jpeg").
std::string GetMimeTypeForExtension(const std::string& ext);
// True when an installed encoder's MIME type equals the text exactly.
bool FindEncoder(const std::string& mimeType);

// Quarter turns to the right reduced into 0..3 (-1 becomes 3).
int NormalizeTurns(int nTurns);
// The size the image is written at; the image's own size when no scaling is needed.
struct ScaleDecision {
  bool bScale = false;
  int nWidth = 0, nHeight = 0;
};
// With bKeepRatio (size mode only) the picture fits inside nWidth × nHeight with its shape kept.
ScaleDecision DecideScale(int width, int height, bool bBySize, float fScale, int nWidth, int nHeight,
                          bool bKeepRatio = false);

// Mirror left-right, mirror top-bottom, then the right turns, always in that order.
void ApplyTransforms(Imaging::CImage& image, bool bMirrorH, bool bMirrorV, int nTurns);

// Writes the image to the path in the format of its extension. Without scaling the image
// itself is mirrored and turned; with scaling a scaled copy is, and the image stays as it was.
ConvertStatus ConvertImage(const std::string& outputPath, bool bBySize, float fScale, int nWidth, int nHeight,
                           bool bMirrorH, bool bMirrorV, int nTurns, Imaging::CImage& image, int nQuality);
// The same with the size, mirror and turn settings of a run. With writeTo the file goes there
// (a temporary name) in the format of the output path's extension.
ConvertStatus ConvertImage(const std::string& outputPath, const ConvertOptions& options, Imaging::CImage& image,
                           int nQuality, const std::string& writeTo = {});

// What a file of this extension cannot hold of the picture (16 bits per channel,
// transparency, the other frames of an animation), one line each; empty when nothing is lost.
std::string DescribeSaveLosses(const Imaging::CImage& image, const std::string& ext, bool bJapanese);

// A short English or Japanese reason for a failed conversion.
std::string DescribeConvertStatus(ConvertStatus status, bool bJapanese);
// "Please input the extend of file" (or its Japanese text).
std::string NoExtensionMessage(bool bJapanese);
