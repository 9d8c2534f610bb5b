#pragma once
// TGA decoding: true-colour, colour-mapped and grey pictures, raw or run-length encoded,
// with or without the TGA 2.0 footer (Qt's own reader insists on the footer).

#include <QImage>
#include <cstddef>

namespace Imaging {

// Null when the header is no TGA header. Data that ends early leaves the rest black.
QImage DecodeTga(const unsigned char* data, size_t size);

}  // namespace Imaging
