#include <gtest/gtest.h>

#include <string>

#include "resources/Strings.h"

// Every text the program builds at run time is written in both languages.
TEST(Strings, EveryProgramStringHasBothTexts) {
  for (int id = IDS_DESKTOP; id < IDS_PROGRAM_STRING_END; ++id) {
    EXPECT_FALSE(LoadResString(id, false).empty()) << "no English text for " << id;
    EXPECT_FALSE(LoadResString(id, true).empty()) << "no Japanese text for " << id;
  }
}

TEST(Strings, LookupFollowsTheChosenLanguage) {
  const bool before = ResourceLanguageIsJapanese();
  const struct {
    int id;
    const char* en;
    const char* ja;
  } rows[] = {
      {IDS_FIND_NOT_FOUND, "Not found", "見つかりません"},
      {IDS_OPEN_NOT_FOUND, "%1 was not found.", "%1 が見つかりません。"},
      {IDS_PROP_PAGE_PHOTO, "Photo", "写真"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(LoadResString(row.id, false), row.en);
    EXPECT_EQ(LoadResString(row.id, true), row.ja);
    SetResourceLanguage(false);
    EXPECT_EQ(LoadResString(row.id), row.en);
    SetResourceLanguage(true);
    EXPECT_EQ(LoadResString(row.id), row.ja);
    EXPECT_EQ(LoadResQString(row.id, true), QString::fromUtf8(row.ja));
  }
  SetResourceLanguage(before);
}

TEST(Strings, FormatFillsEachPlaceholderOnce) {
  const struct {
    int id;
    bool japanese;
    const char* first;
    const char* second;  // nullptr: one argument only
    const char* expected;
  } rows[] = {
      {IDS_TEXT_ROW, false, "3", "10", "3/10 row"},
      {IDS_TEXT_ROW, true, "3", "10", "3/10 行"},
      {IDS_PICTURE_SHOWN_AT, false, "50", nullptr, "(shown at 50%)"},
      // A name that looks like a placeholder is not filled in again.
      {IDS_SAVE_FAILED, true, "/a %2 b.png", "x", "保存できません: /a %2 b.png\nx"},
      // Bytes that are not UTF-8 pass through as they are.
      {IDS_BATCH_SAME_OUTPUT, false, "\xff\xfe.jpg", nullptr, "same output name as \xff\xfe.jpg"},
      // A placeholder without an argument stays visible rather than reading past the list.
      {IDS_SAVE_FAILED, false, "/a.png", nullptr, "Cannot save /a.png\n%2"},
  };
  for (const auto& row : rows) {
    const std::string text = row.second ? FormatResString(row.id, row.japanese, {row.first, row.second})
                                        : FormatResString(row.id, row.japanese, {row.first});
    EXPECT_EQ(text, row.expected) << row.expected;
  }
}
