// The line splitter, the longest line and the UTF-8 decision of the document.

#include <gtest/gtest.h>

#include "platform/codepage/CodePage.h"
#include "platform/codepage/Encoding.h"

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "text/QuorvinDoc.h"
#include "text/TextBuffer.h"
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
  // Multi-byte characters wherever the parts may meet: the UTF-8 check of the same pass.
  for (size_t i = 1000; i + 2 < text.size(); i += 997)
    if (text[i] >= 'a' && text[i + 1] >= 'a') text.replace(i, 2, "\xC3\xA9");
  std::string copy = text;
  copy.push_back('\0');
  const std::vector<std::string_view> expected = CQuorvinDoc::SplitLines(copy.data(), text.size());
  text.push_back('\0');
  CTextLines lines;
  SplitInfo info;
  const size_t longest = lines.Split(text.data(), text.size() - 1, info);
  EXPECT_TRUE(info.bNonAscii);
  EXPECT_TRUE(info.bUtf8);
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] != expected[i]) {
      ADD_FAILURE() << "line " << i << ": " << lines[i] << " instead of " << expected[i];
      break;
    }
  EXPECT_EQ(longest, expected.size() - 1);
  // One stray byte late in the text, in another thread's part, and it is no UTF-8.
  for (size_t at : {text.size() - 3000, text.size() / 2 + 5, size_t(7)}) {
    std::string bad = text;
    bad[at] = '\xFF';
    CTextLines other;
    SplitInfo badInfo;
    other.Split(bad.data(), bad.size() - 1, badInfo);
    EXPECT_FALSE(badInfo.bUtf8) << at;
  }
}

// The UTF-8 check of the split against a plain one, over random texts of valid and broken
// sequences, at every length (the vector code works sixteen bytes at a time, the split in
// pieces of 16 KiB).
TEST(SplitLines, Utf8CheckAgreesWithAPlainOne) {
  const std::string pieces[] = {"a", "\n", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\xC3", "\x80", "\xE6\x97",
                                "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80", "\xE0\x80\xAF", "\xFF", "\xF0\x9F\x98"};
  unsigned seed = 7;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int count = round < 2900 ? 1 + round % 40 : 20000;
    for (int i = 0; i < count; ++i) {
      seed = seed * 1103515245 + 12345;
      const unsigned r = (seed >> 8) % 100;
      // Mostly valid text; now and then one broken piece.
      text += r < 96 ? pieces[r % 5] : pieces[5 + r % 9];
      if (r % 7 == 0) text.append((seed >> 16) % 40, 'x');
    }
    const bool expected = CodePage::IsValidUtf8(text);
    text.push_back('\0');
    CTextLines lines;
    SplitInfo info;
    lines.Split(text.data(), text.size() - 1, info);
    ASSERT_EQ(info.bUtf8, expected) << testing::PrintToString(text.substr(0, 200)) << " round " << round;
  }
}

// UTF-16 of a piece of text and the UTF-8 it must become. Valid pieces are made by iconv;
// an unpaired surrogate becomes U+FFFD.
struct Utf16Piece {
  std::u16string units;
  std::string utf8;
};

std::string Utf16Bytes(const std::u16string& units, bool bigEndian) {
  std::string bytes;
  for (char16_t u : units) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return bytes;
}

std::u16string UnitsOf(const std::string& utf8) {
  const std::string le = CodePage::FromUtf8(utf8, CodePage::CP_UTF16LE);
  std::u16string units;
  for (size_t i = 0; i + 1 < le.size(); i += 2)
    units += static_cast<char16_t>(static_cast<unsigned char>(le[i]) | (static_cast<unsigned char>(le[i + 1]) << 8));
  return units;
}

std::string ConvertedText(const std::string& bytes, bool bigEndian, size_t parts) {
  std::unique_ptr<CTextBuffer> out = ConvertUtf16Text(bytes.data(), bytes.size(), bigEndian, parts);
  return std::string(out->Data(), out->Size());
}

// The conversion in both byte orders and cut in up to eight parts (each cut anywhere, also
// between the halves of a surrogate pair), against iconv: runs of ASCII of every length
// between one-, two-, three- and four-byte characters (the edges of each length among
// them), unpaired surrogates, and an odd byte at the end.
TEST(Utf16, ConversionAgreesWithIconvInEveryCut) {
  const std::string valid[] = {"a", "Hello, world", "\xC3\xA9", "caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9 \xC3\x86r\xC3\xB8",
                               "\xC2\x80\xDF\xBF", "\xE0\xA0\x80\xEF\xBF\xBF", "\xE6\x97\xA5\xE6\x9C\xAC",
                               "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\n", std::string(37, 'x')};
  std::vector<Utf16Piece> pieces;
  for (const std::string& v : valid) pieces.push_back({UnitsOf(v), v});
  const std::string replacement = "\xEF\xBF\xBD";
  pieces.push_back({u"\xD83D" u"x", replacement + "x"});  // a high surrogate without its low one
  pieces.push_back({u"\xDE00", replacement});           // a low one alone
  pieces.push_back({std::u16string(40, u'\xDBFF') + u"!", [&] {
                      std::string r;
                      for (int i = 0; i < 40; ++i) r += replacement;
                      return r + "!";
                    }()});
  unsigned seed = 3;
  for (int round = 0; round < 400; ++round) {
    std::u16string units;
    std::string expected;
    for (int i = 0; i < 1 + round % 40; ++i) {
      seed = seed * 1103515245 + 12345;
      const Utf16Piece& piece = pieces[(seed >> 8) % pieces.size()];
      units += piece.units;
      expected += piece.utf8;
    }
    for (bool be : {false, true}) {
      std::string bytes = Utf16Bytes(units, be);
      std::string want = expected;
      if (round % 5 == 4) {
        bytes += 'z';
        want += replacement;
      }
      for (size_t parts : {1, 2, 3, 5, 8})
        ASSERT_EQ(ConvertedText(bytes, be, parts), want) << "round " << round << " be " << be << " parts " << parts;
    }
  }
  // A cut that falls between the halves of a pair keeps them together.
  EXPECT_EQ(ConvertedText(Utf16Bytes(u"\xD83D\xDE00", false), false, 2), "\xF0\x9F\x98\x80");
  EXPECT_EQ(ConvertedText(Utf16Bytes(u"a\xD83D\xDE00", true), true, 3), "a\xF0\x9F\x98\x80");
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

// The encoding of a text as SetText finds it: mark, UTF-8, the detector, the fallback.
TEST(SetText, EncodingIsFoundByMarkUtf8OrDetector) {
  const std::string japanese = "日本語のテキストです。これは文字コードを判定するための文章で、漢字とひらがなとカタカナを含みます。";
  const std::string chinese = "这是一个用于检测字符编码的中文文本。我们需要足够多的汉字来让检测器作出判断，所以这里多写几句话。";
  const std::string traditional = "這是一個用於檢測字元編碼的中文文本。我們需要足夠多的漢字來讓檢測器作出判斷，所以這裡多寫幾句話。";
  const std::string korean = "이것은 문자 인코딩을 감지하기 위한 한국어 텍스트입니다. 감지기가 판단할 수 있도록 충분한 문장을 씁니다.";
  const std::string russian = "Это русский текст для определения кодировки. Нужно достаточно много слов, чтобы детектор мог решить.";
  const std::string french = "Le garçon a mangé une crème brûlée à la fenêtre, très élégant et déjà prêt pour l'été à Noël.";
  auto repeat = [](const std::string& s) { return s + "\n" + s + "\n" + s + "\n"; };
  struct Case {
    std::string bytes;
    int codePage;
  } cases[] = {
      {"plain ascii only", CodePage::CP_UTF8},
      {"caf\xC3\xA9", CodePage::CP_UTF8},
      {"\xEF\xBB\xBF" "ascii after a mark", CodePage::CP_UTF8},
      {std::string("\xFF\xFE" "a\0b\0", 6), CodePage::CP_UTF16LE},
      {std::string("\xFE\xFF" "\0a\0b", 6), CodePage::CP_UTF16BE},
      {CodePage::FromUtf8(repeat(japanese), CodePage::CP_SJIS), CodePage::CP_SJIS},
      {CodePage::FromUtf8(repeat(japanese), CodePage::CP_EUCJP), CodePage::CP_EUCJP},
      {CodePage::FromUtf8(repeat(chinese), CodePage::CP_GBK), CodePage::CP_GBK},
      {CodePage::FromUtf8(repeat(traditional), CodePage::CP_BIG5), CodePage::CP_BIG5},
      {CodePage::FromUtf8(repeat(korean), CodePage::CP_KOREAN), CodePage::CP_KOREAN},
      {CodePage::FromUtf8(repeat(russian), CodePage::CP_KOI8R), CodePage::CP_KOI8R},
      {CodePage::FromUtf8(repeat(french), CodePage::CP_LATIN1), CodePage::CP_LATIN1},
  };
  for (const Case& c : cases) {
    CQuorvinDoc doc;
    auto buffer = std::make_unique<char[]>(c.bytes.size() + 1);
    std::copy(c.bytes.begin(), c.bytes.end(), buffer.get());
    doc.SetText(std::make_unique<CTextBuffer>(std::move(buffer), c.bytes.size()));
    EXPECT_EQ(CodePage::IanaName(doc.m_nCodePage), CodePage::IanaName(c.codePage)) << c.bytes;
  }
}

TEST(SetText, MarksAreNotPartOfTheLinesAndUtf16IsShownAsUtf8) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"\xEF\xBB\xBF" "a\nb", {"a", "b"}},
      {std::string("\xFF\xFE" "a\0\n\0\xE5\x65\r\0\n\0", 12), {"a", "\xE6\x97\xA5", ""}},
      {std::string("\xFE\xFF" "\xD8\x3D\xDE\x00" "\0x", 8), {"\xF0\x9F\x98\x80x"}},  // a surrogate pair
      {std::string("\xFF\xFE" "a\0\x00\xD8" "b", 7), {"a\xEF\xBF\xBD\xEF\xBF\xBD"}},  // lone surrogate, odd byte
  };
  for (const Case& c : cases) {
    CQuorvinDoc doc;
    auto buffer = std::make_unique<char[]>(c.bytes.size() + 1);
    std::copy(c.bytes.begin(), c.bytes.end(), buffer.get());
    doc.SetText(std::make_unique<CTextBuffer>(std::move(buffer), c.bytes.size()));
    std::vector<std::string> lines;
    for (size_t i = 0; i < doc.m_arrLines.size(); ++i) lines.emplace_back(doc.m_arrLines[i]);
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.bytes);
    EXPECT_EQ(doc.m_nLinesCodePage, CodePage::CP_UTF8);
  }
}

}  // namespace
