#pragma once
// GIF encoding through giflib: a picture of up to 256 colours keeps them exactly; anything
// richer is reduced to a 256-colour palette by median cut. Mostly transparent pixels
// (alpha below one half) become the transparent index.

#include <QByteArray>
#include <QImage>

namespace Imaging {

// The GIF file's bytes; empty when encoding failed.
QByteArray EncodeGif(const QImage& picture);

}  // namespace Imaging
