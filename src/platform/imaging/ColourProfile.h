#pragma once
// Colour management for display: a picture stored in its own ICC profile becomes sRGB, as
// the screen (and the clipboard) expect; an untagged picture is sRGB already.

#include <QImage>
#include <string>

namespace Imaging {

// The picture as the screen shows it: 8-bit RGB32, or premultiplied ARGB32 with transparency.
// icc: the profile the pixels are stored in (empty: sRGB). A profile that cannot be read, or
// that is not an RGB profile, leaves the colours as stored.
QImage ToDisplayColours(const QImage& picture, const std::string& icc);

// True when the profile describes sRGB itself, so nothing needs converting.
bool IsSrgbProfile(const std::string& icc);

}  // namespace Imaging
