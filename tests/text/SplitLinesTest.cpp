// The line splitter, the longest line and the UTF-8 decision of the document.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "text/QuorvinDoc.h"
#include "text/TextCodePage.h"

namespace {

std::vector<std::string> Split(const std::string& bytes) {
  std::vector<char> buffer(bytes.begin(), bytes.end());
  buffer.push_back('X');  // the spare byte the splitter overwrites
  std::vector<std::string> out;
  for (std::string_view line : CQuorvinDoc::SplitLines(buffer.data(), bytes.size())) out.emplace_back(line);
  EXPECT_EQ(buffer.back(), '\0');
  return out;
}

using Lines = std::vector<std::string>;

TEST(SplitLines, RunRuleTable) {
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"abc", {"abc"}},
      {"abc\n", {"abc"}},
      {"abc\r", {"abc"}},
      {"abc\r\n", {"abc", ""}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\n\nb", {"a", "b"}},
      {"a\n\rb", {"a", "b"}},
      {"\r\n", {"", ""}},
      {"\n", {""}},
      {std::string("a\0b", 3), {"a", "b"}},
      {"a\x10" "b", {"a", "b"}},
      {std::string("a\r\0b", 4), {"a", "b"}},
      {"a\r\n\n\n\nb", {"a", "b"}},  // every LF differs from the CR that started the run
      {"\n\nx", {"", "", "x"}},
      // A line end of CR LF spread over a SIMD block boundary.
      {std::string(15, 'x') + "\r\n" + std::string(20, 'y'), {std::string(15, 'x'), std::string(20, 'y')}},
      {std::string(40, 'z'), {std::string(40, 'z')}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.bytes), c.lines) << "bytes: " << testing::PrintToString(c.bytes);
}

TEST(SplitLines, EmptyBufferGivesNoList) {
  char spare = 'X';
  EXPECT_TRUE(CQuorvinDoc::SplitLines(&spare, 0).empty());
  EXPECT_EQ(spare, 'X');
}

TEST(SplitLines, ShiftJisTrailBytesNeverSplit) {
  // 0x82 0xA0 and 0x83 0x40: trail bytes start at 0x40, far above the line-end bytes.
  EXPECT_EQ(Split("a\x82\xA0" "b\r\n\x83\x40"), (Lines{"a\x82\xA0" "b", "\x83\x40"}));
}

TEST(SetText, LongestLineIsTheFirstOfEqualLength) {
  struct Case {
    std::string bytes;
    int longest;
    int count;
  } cases[] = {
      {"ab\nabcd\nwxyz\nx", 1, 4},
      {"abcd\nabcd", 0, 2},
      {"a\nb\nlonger", 2, 3},
      {"\n\n", 0, 2},
  };
  for (const Case& c : cases) {
    CQuorvinDoc doc;
    auto buffer = std::make_unique<char[]>(c.bytes.size() + 1);
    std::copy(c.bytes.begin(), c.bytes.end(), buffer.get());
    doc.SetText(std::move(buffer), c.bytes.size());
    EXPECT_EQ(doc.m_nLongestLine, c.longest) << c.bytes;
    EXPECT_EQ(doc.m_nLineCount, c.count) << c.bytes;
    EXPECT_EQ(doc.m_nLineCount, static_cast<int>(doc.m_arrLines.size()));
  }
}

TEST(SetText, Utf8IsRecognisedByMultiByteCharactersOrMark) {
  struct Case {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"plain ascii only", false},
      {"caf\xC3\xA9", true},
      {"\xEF\xBB\xBF" "ascii after a mark", true},
      {"\x93\xfa\x96\x7b\x8c\xea", false},  // Shift-JIS
      {"caf\xC3\xA9 \xFF", false},          // one invalid byte spoils it
      {std::string(100, 'a') + "\xE6\x97\xA5", true},
      {std::string(100, 'a') + "\xE6\x97", false},  // cut short at the end
  };
  for (const Case& c : cases) EXPECT_EQ(TextCodePage::IsUtf8Text(c.bytes.data(), c.bytes.size()), c.utf8) << c.bytes;
}

}  // namespace
