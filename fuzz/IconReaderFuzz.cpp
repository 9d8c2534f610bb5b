// libFuzzer harness for the icon-file reader: any bytes as an icon file, through the
// directory, the choice and the conversion of the chosen image into a picture.

#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/IconFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  std::vector<IconImage> images;
  if (!ReadIconImages(file, images)) return 0;
  const int chosen = ChooseIconImage(images);
  if (chosen < 0 || size_t(chosen) >= images.size()) __builtin_trap();
  const QImage picture = IconImageToPicture(images[size_t(chosen)]);
  if (!picture.isNull() && (picture.width() <= 0 || picture.height() <= 0)) __builtin_trap();
  return 0;
}
