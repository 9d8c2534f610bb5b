#pragma once
// EXIF in TIFF files: the encoder that writes TIFF keeps the profile and XMP but not the
// camera's EXIF, which lives in the TIFF's own directories. exiv2 puts it there.

#include <QByteArray>
#include <cstddef>
#include <string>

namespace Imaging {

// The TIFF with the EXIF block ("Exif\0\0" and TIFF data, as a JPEG carries it) merged in:
// the camera's tags and its EXIF and GPS directories, orientation 1, while the tags that
// describe this file's own pixels stay as they are. The TIFF unchanged when that fails.
QByteArray WithExifInTiff(const QByteArray& tiff, const std::string& exif);

// The camera's EXIF of a TIFF file as a JPEG would carry it ("Exif\0\0" and TIFF data): the
// first directory's descriptive tags and the EXIF and GPS directories. Empty when it has none.
std::string ExifOfTiff(const unsigned char* data, size_t size);

}  // namespace Imaging
