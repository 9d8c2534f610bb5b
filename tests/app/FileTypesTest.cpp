#include <gtest/gtest.h>

#include <cstring>

#include "app/FileTypes.h"

TEST(FileTypes, KindAndFlagsComeFromTheLastDotOfTheWholePath) {
  struct Row {
    const char* path;
    uint32_t kind;
    uint32_t flags;
  } rows[] = {
      {"PHOTO.JPG", 0x002, 0x3},  {"photo.JpEg", 0x002, 0x3}, {"a.tar.gz", 0, 0},         {"notes.txt.bak", 0, 0},
      {"README", 0, 0},           {"trailing.", 0, 0},        {"/a.b/README", 0, 0},      {"song.wma", 0x020, 0x1},
      {"clip.ra", 0x020, 0x0},    {"x.lnk", 0, 0},            {"icon.ico", 0x006, 0x1},   {"a.gif", 0x012, 0x3},
      {"arrow.cur", 0x00A, 0x1},  {"page.htm", 0x100, 0},     {"tool.exe", 0x080, 0},     {"/x/y.C", 0x001, 0x1},
      {"a.WEBP", 0x002, 0x3},     {"a.heic", 0x002, 0x1},     {"b.tif", 0x002, 0x3},     {"a.svg", 0x002, 0x1},      {"IMG_1.CR2", 0x002, 0x1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(GetFileKind(r.path), r.kind) << r.path;
    EXPECT_EQ(GetFileFlags(r.path), r.flags) << r.path;
  }
  EXPECT_EQ(GetFileExtension("/a.b/README"), "b/readme");  // the last dot of the whole path
  EXPECT_EQ(GetFileExtension("trailing."), "");
  EXPECT_EQ(GetFileExtension("Photo.JPG"), "jpg");
}

TEST(FileTypes, ViewKindFollowsTheKindWord) {
  struct Row {
    const char* path;
    int view;
  } rows[] = {
      {"a.txt", VIEW_TEXT},  {"a.jpg", VIEW_IMAGE}, {"a.gif", VIEW_IMAGE}, {"a.ico", VIEW_IMAGE},
      {"a.cur", VIEW_IMAGE}, {"a.wma", VIEW_MEDIA}, {"a.mp3", VIEW_MEDIA}, {"a.ra", VIEW_MEDIA},
      {"a.exe", VIEW_SHELL}, {"a.htm", VIEW_SHELL}, {"a.doc", VIEW_SHELL}, {"README", VIEW_SHELL},
  };
  for (const Row& r : rows) EXPECT_EQ(ViewKindFromFileKind(GetFileKind(r.path)), r.view) << r.path;
  EXPECT_FALSE(IsViewableFile("clip.ra"));
  EXPECT_TRUE(IsViewableFile("clip.avi"));
}

TEST(FileTypes, PatternListsOfTheFilters) {
  EXPECT_EQ(BuildPatternList(FT_IMAGE),
            "*.bmp;*.jpg;*.jpeg;*.wmf;*.tif;*.tiff;*.emf;*.png;*.tga;*.exi;*.exif;*.gif;*.ico;*.icon;*.cur;"
            "*.webp;*.svg;*.svgz;*.heic;*.heif;*.avif;*.jxl;*.jp2;*.j2k;*.psd;"
            "*.cr2;*.cr3;*.nef;*.arw;*.dng;*.orf;*.rw2;*.raf");
  EXPECT_EQ(BuildPatternList(FT_TEXT),
            "*.txt;*.ini;*.log;*.js;*.css;*.h;*.c;*.cpp;*.rc;*.reg;*.bas;*.frm;*.pas;*.java;*.bat");
  const std::string all = BuildPatternList(0);
  for (const char* left_out : {"*.ra;", "*.ram;", "*.rm;", "*.exe", "*.com", "*.htm"})
    EXPECT_EQ(all.find(left_out), std::string::npos) << left_out;
  EXPECT_EQ(all.rfind("*.txt;", 0), 0u);
  EXPECT_NE(all.find("*.cda"), std::string::npos);

  const std::string movie = MoviePatternList();
  EXPECT_EQ(movie.rfind("*.avi;*.asf;", 0), 0u);
  EXPECT_NE(movie.find("*.ogv;*.mp3;"), std::string::npos);  // movie list, then the audio list
  for (const char* today : {"*.mp4;", "*.mkv;", "*.webm;", "*.mov;", "*.flac;", "*.opus;", "*.m4a;", "*.midi"})
    EXPECT_NE(movie.find(today), std::string::npos) << today;
  EXPECT_EQ(std::count(movie.begin(), movie.end(), ';') + 1, 37);
}

TEST(FileTypes, DialogFilterGroupsAdjacentDescriptions) {
  EXPECT_EQ(BuildFilterGroup("JPEG File", FT_IMAGE), "JPEG File (*.jpg,*.jpeg)|*.jpg;*.jpeg|");
  EXPECT_EQ(BuildDialogFilter(FT_IMAGE, FTF_WRITABLE),
            "Bitmap File (*.bmp)|*.bmp|JPEG File (*.jpg,*.jpeg)|*.jpg;*.jpeg|TIFF File (*.tif,*.tiff)|*.tif;*.tiff|"
            "PNG File (*.png)|*.png|"
            "GIF File (*.gif)|*.gif|WebP File (*.webp)|*.webp||");
  // "WMF File" names an image and a movie: with the image mask only the image row is taken.
  EXPECT_EQ(BuildFilterGroup("WMF File", FT_IMAGE), "WMF File (*.wmf)|*.wmf|");
  EXPECT_EQ(BuildFilterGroup("Nothing", FT_IMAGE), "Nothing ()||");
}

TEST(FileTypes, CollectFileTypesCopiesMatchingRowsAndEndsWithAZeroRow) {
  const auto rows = CollectFileTypes(0, FTF_VIEWABLE);
  int n = 0;
  while (rows[n].szExt[0]) {
    EXPECT_TRUE(rows[n].dwFlags & FTF_VIEWABLE);
    ++n;
  }
  EXPECT_EQ(n, 82);
  const FileTypeEntry zero{};
  EXPECT_EQ(std::memcmp(&rows[n], &zero, sizeof zero), 0);
  EXPECT_STREQ(rows[0].szExt, "txt");
  EXPECT_STREQ(rows[68].szExt, "cda");
  EXPECT_STREQ(rows[81].szExt, "midi");
}
