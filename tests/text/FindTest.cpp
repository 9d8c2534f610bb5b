// Finding text in the lines: direction, wrap-around, letter case, whole words, character
// boundaries of double-byte text, cancelling.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/codepage/CodePage.h"
#include "text/TextFind.h"

namespace {

struct Text {
  std::string bytes;
  CTextLines lines;
  explicit Text(std::string text) : bytes(std::move(text)) {
    bytes.push_back('\0');
    bool nonAscii = false;
    lines.Split(bytes.data(), bytes.size() - 1, nonAscii);
  }
  size_t Offset(size_t line, size_t col) const { return lines.Start(line) + col; }
};

TEST(FindText, DirectionsWrapCaseAndWords) {
  const Text t("alpha beta Alpha\nalphabet\r\nx alpha_1 alpha");
  struct Case {
    std::string needle;
    bool matchCase, wholeWord, forward;
    size_t fromLine, fromCol;
    bool found;
    size_t line, col;
    bool wrapped;
  } cases[] = {
      {"alpha", false, false, true, 0, 0, true, 0, 0, false},
      {"alpha", false, false, true, 0, 1, true, 0, 11, false},   // "Alpha" without case
      {"alpha", true, false, true, 0, 1, true, 1, 0, false},     // with case: the next line
      {"alpha", false, true, true, 0, 12, true, 2, 10, false},   // whole words skip alphabet, alpha_1
      {"alpha", false, true, true, 2, 13, true, 0, 0, true},     // round the end to the start
      {"alpha", false, false, false, 2, 12, true, 2, 2, false},  // backwards: ending before the offset
      {"alpha", false, false, false, 0, 3, true, 2, 10, true},   // backwards round the start
      {"beta", true, true, false, 0, 10, true, 0, 6, false},
      {"bet\r", false, false, true, 0, 0, false, 0, 0, false},   // never across a line end
      {"gamma", false, false, true, 0, 0, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    FindQuery q;
    q.strNeedle = c.needle;
    q.bMatchCase = c.matchCase;
    q.bWholeWord = c.wholeWord;
    q.nCodePage = CodePage::CP_UTF8;
    std::atomic<bool> cancel{false};
    std::atomic<int> progress{0};
    const FindMatch m = FindText(t.lines, q, t.Offset(c.fromLine, c.fromCol), c.forward, cancel, &progress);
    SCOPED_TRACE(c.needle + " from " + std::to_string(c.fromLine) + ":" + std::to_string(c.fromCol));
    ASSERT_EQ(m.bFound, c.found);
    if (!c.found) {
      EXPECT_EQ(progress.load(), 1000);
      continue;
    }
    EXPECT_EQ(m.nLine, c.line);
    EXPECT_EQ(m.nCol, c.col);
    EXPECT_EQ(m.nLength, c.needle.size());
    EXPECT_EQ(m.bWrapped, c.wrapped);
  }
}

TEST(FindText, DoubleByteMatchesOnlyWholeCharacters) {
  // Shift-JIS: "あい" is 82 A0 82 A2; the bytes A0 82 straddle two characters.
  const Text t("\x82\xA0\x82\xA2");
  FindQuery q;
  q.strNeedle = "\xA0\x82";
  q.nCodePage = CodePage::CP_SJIS;
  std::atomic<bool> cancel{false};
  FindMatch m = FindText(t.lines, q, 0, true, cancel);
  EXPECT_FALSE(m.bFound);
  q.strNeedle = "\x82\xA2";
  m = FindText(t.lines, q, 0, true, cancel);
  ASSERT_TRUE(m.bFound);
  EXPECT_EQ(m.nCol, 2u);
}

TEST(FindText, CancelledSearchFindsNothing) {
  const Text t("needle in a haystack");
  FindQuery q;
  q.strNeedle = "needle";
  std::atomic<bool> cancel{true};
  EXPECT_FALSE(FindText(t.lines, q, 0, true, cancel).bFound);
}

}  // namespace
