#include <gtest/gtest.h>

#include "platform/codepage/CodePage.h"

using namespace CodePage;

TEST(CodePage, SearchesNeverMatchATrailByte) {
  // 0x95 0x5C is one Shift-JIS character whose trail byte equals '\'; 0x83 0x2E does not exist
  // in Shift-JIS, but a lead byte must still swallow the '.' after it.
  const std::string sjis = "a\x95\x5C" "b";
  EXPECT_EQ(FindLastChar(sjis, '\\', CP_SJIS), std::string::npos);
  EXPECT_EQ(FindLastChar("x\x83.y.z", '.', CP_SJIS), 4u);
  EXPECT_EQ(FindLastChar("dir/a.b/c", '/', CP_UTF8), 7u);
  EXPECT_EQ(ToLowerMB("\x82\x60" "AbC", CP_SJIS), "\x82\x60" "abc");  // a double-byte 'Ａ' stays
  EXPECT_EQ(ToLowerMB("\x83\x41", CP_SJIS), "\x83\x41");               // trail byte 'A' untouched
  EXPECT_EQ(ToLowerMB("Ä.JPG", CP_UTF8), "Ä.jpg");
}

TEST(CodePage, CharacterSteps) {
  struct Row {
    const char* bytes;
    size_t pos;
    int cp;
    size_t len;
  } rows[] = {
      {"a\x82\xa0" "b", 1, CP_SJIS, 2}, {"a\x82\xa0" "b", 3, CP_SJIS, 1}, {"\xe6\x97\xa5x", 0, CP_UTF8, 3},
      {"\xff" "a", 0, CP_UTF8, 1},       {"\xe6\x97", 0, CP_UTF8, 1},       {"\x81", 0, CP_SJIS, 1},
  };
  for (const Row& r : rows) EXPECT_EQ(CharLength(r.bytes, r.pos, r.cp), r.len) << r.bytes;
  EXPECT_EQ(PrevCharStart("a\x82\xa0" "b", 3, CP_SJIS), 1u);
  EXPECT_EQ(PrevCharStart("x\xe6\x97\xa5", 4, CP_UTF8), 1u);
}

TEST(CodePage, ConversionsReplaceInvalidBytes) {
  EXPECT_EQ(ToUtf8("\x93\xfa\x96\x7b", CP_SJIS), "日本");
  EXPECT_EQ(FromUtf8("日本", CP_SJIS), "\x93\xfa\x96\x7b");
  EXPECT_EQ(ToUtf8("caf\xe9", CP_LATIN1), "café");
  EXPECT_EQ(ToUtf8("a\xff" "b", CP_UTF8), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(ToQString("\xb0\xa1", CP_KOREAN), QString::fromUtf8("가"));
  EXPECT_EQ(ToWide("日", CP_UTF8), std::u16string(u"日"));
  EXPECT_TRUE(IsValidUtf8("日本語"));
  EXPECT_FALSE(IsValidUtf8("\xed\xa0\x80"));  // a surrogate
}
