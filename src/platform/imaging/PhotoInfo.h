#pragma once
// What a photo says about itself: camera, lens, exposure, ISO, focal length, date taken, GPS
// position, size and colour profile, from its EXIF and XMP data (exiv2).

#include <string>
#include <utility>
#include <vector>

namespace Imaging {

// Label and value, in the order shown. Empty when the file is no picture or says nothing
// beyond its size.
std::vector<std::pair<std::string, std::string>> PhotoProperties(const std::string& path, bool bJapanese);

}  // namespace Imaging
