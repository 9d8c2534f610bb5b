// The line splitter, the longest line and the UTF-8 decision of the document.

#include <gtest/gtest.h>

#include <algorithm>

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
  // The document's own lines keep only their starts: they must read back the same.
  CTextLines lines;
  bool nonAscii = true;
  lines.Split(buffer.data(), bytes.size(), nonAscii);
  std::vector<std::string> kept;
  for (size_t i = 0; i < lines.size(); ++i) kept.emplace_back(lines[i]);
  EXPECT_EQ(kept, out);
  EXPECT_EQ(nonAscii, std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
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
      // Line ends across the boundary of a 64-byte block.
      {std::string(63, 'x') + "\r\n" + std::string(70, 'y'), {std::string(63, 'x'), std::string(70, 'y')}},
      {std::string(62, 'x') + "\r\n\n\n" + std::string(70, 'y') + "\r\n", {std::string(62, 'x'), std::string(70, 'y'), ""}},
      {std::string(40, 'z'), {std::string(40, 'z')}},
      {std::string(20, 'a') + "\xC3\xA9" + std::string(20, 'b') + "\n", {std::string(20, 'a') + "\xC3\xA9" + std::string(20, 'b')}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.bytes), c.lines) << "bytes: " << testing::PrintToString(c.bytes);
}

// The rule as it reads, one byte at a time, to hold the block-wise splitter against.
std::vector<std::string> SplitByTheRule(const std::string& bytes) {
  std::vector<std::string> lines;
  const size_t n = bytes.size();
  auto lineEnd = [&](size_t i) { return i < n && (bytes[i] == 13 || bytes[i] == 10 || bytes[i] == 0 || bytes[i] == 16); };
  size_t start = 0;
  for (size_t pos = 0; pos < n; ++pos) {
    size_t run = 0;
    for (size_t i = pos; lineEnd(i);) {
      ++run;
      ++i;
      if (i >= n - 1 || bytes[i] == bytes[pos]) break;
    }
    if (run == 0) continue;
    lines.push_back(bytes.substr(start, pos - start));
    pos = std::min(pos + run - 1, n - 1);
    start = pos + 1;
  }
  if (start < n) lines.push_back(bytes.substr(start));
  return lines;
}

TEST(SplitLines, AgreesWithTheRuleOverBlockBoundaries) {
  const char alphabet[] = {'a', 'b', '\r', '\n', '\0', '\x10', '\xE9'};
  unsigned seed = 12345;
  for (int round = 0; round < 400; ++round) {
    seed = seed * 1103515245 + 12345;
    const size_t n = seed % 300;
    std::string bytes;
    for (size_t i = 0; i < n; ++i) {
      seed = seed * 1103515245 + 12345;
      // Mostly letters, so that lines of every length occur.
      const unsigned r = (seed >> 16) % 20;
      bytes += r < 13 ? 'x' : alphabet[r - 13];
    }
    EXPECT_EQ(Split(bytes), SplitByTheRule(bytes)) << testing::PrintToString(bytes);
  }
}

TEST(SplitLines, LargeTextSplitInPartsGivesTheSameLines) {
  // Above the size that is split by several threads, with line ends of every kind and runs
  // of them wherever the parts may meet.
  std::string text;
  unsigned seed = 99;
  const std::string ends[] = {"\n", "\r\n", "\r\n\n\n", "\n\n", "\r", std::string(1, '\0'), "\x10\r"};
  while (text.size() < CTextLines::PARALLEL_THRESHOLD + 4096) {
    seed = seed * 1103515245 + 12345;
    text.append((seed >> 8) % 120, 'a' + (seed >> 20) % 26);
    text += ends[(seed >> 4) % 7];
  }
  text.append(5000, 'z');  // the longest line, last
  std::string copy = text;
  copy.push_back('\0');
  const std::vector<std::string_view> expected = CQuorvinDoc::SplitLines(copy.data(), text.size());
  text.push_back('\0');
  CTextLines lines;
  bool nonAscii = true;
  const size_t longest = lines.Split(text.data(), text.size() - 1, nonAscii);
  EXPECT_FALSE(nonAscii);
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] != expected[i]) {
      ADD_FAILURE() << "line " << i << ": " << lines[i] << " instead of " << expected[i];
      break;
    }
  EXPECT_EQ(longest, expected.size() - 1);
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
    doc.SetText(std::make_unique<CTextBuffer>(std::move(buffer), c.bytes.size()));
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
