#include <gtest/gtest.h>

#include "app/FileTypes.h"

TEST(FileTypes, ExtensionLookupIsCaseInsensitive) {
  struct Row {
    const char* path;
    uint32_t kind;
    uint32_t flags;
  } rows[] = {
      {"PHOTO.JPG", 0x002, 0x3}, {"photo.JpEg", 0x002, 0x3}, {"a.tar.gz", 0, 0},      {"notes.txt.bak", 0, 0},
      {"README", 0, 0},          {"trailing.", 0, 0},        {"/a.b/README", 0, 0},   {"song.wma", 0x020, 0x1},
      {"clip.ra", 0x020, 0x0},   {"x.lnk", 0, 0},            {"icon.ico", 0x006, 0x1}, {"a.gif", 0x012, 0x3},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(GetFileKind(r.path), r.kind) << r.path;
    EXPECT_EQ(GetFileFlags(r.path), r.flags) << r.path;
  }
}
