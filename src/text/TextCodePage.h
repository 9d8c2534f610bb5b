#pragma once
// Characters of a text line in the view's code page: stepping over them and turning them
// into display text, one display character (or surrogate pair) per step, so that a byte
// column always maps to the glyph drawn for it.

#include <QString>
#include <cstddef>
#include <string_view>

namespace TextCodePage {

// The code page of a font character set: 128 -> 932, 129 -> 949, 134 -> 936, 136 -> 950,
// anything else 1252.
int CodePageFromCharSet(int charSet);
// The font character set of a code page (932 -> 128, 949 -> 129, 936 -> 134, 950 -> 136,
// 1252 -> 0); -1 for one without.
int CharSetFromCodePage(int codePage);

// True for the code pages with characters of two (or three) bytes whose trail bytes can
// look like lead bytes: Shift-JIS, EUC-JP, GBK, Big5, EUC-KR.
bool IsDoubleByteCodePage(int codePage);

// Start of the character after the one at pos (pos < size); never past the end.
size_t NextCharStart(std::string_view line, size_t pos, int codePage);
// Start of the character that ends at pos (0 for pos 0). Walks back only as far as a byte
// that cannot lead a double-byte character, so long lines step in constant time.
size_t PrevCharStart(std::string_view line, size_t pos, int codePage);

// The bytes as display text. Each character step gives exactly one character; a
// sequence the code page does not define gives U+FFFD.
QString Decode(std::string_view bytes, int codePage);

struct DecodeTable;

// Reads the characters of one code page a step at a time, as Decode shows them.
class CCharReader {
public:
  explicit CCharReader(int codePage);
  // The character at pos (pos < size) and the start of the one after it.
  char32_t At(std::string_view bytes, size_t pos, size_t& next) const;

private:
  int m_nCodePage;
  const DecodeTable* m_pTable = nullptr;  // for the code pages other than UTF-8
};

}  // namespace TextCodePage
