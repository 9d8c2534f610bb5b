#pragma once
// The bytes of a loaded text file, with one spare byte after them, and the lines that
// point into them.
//
// A large file is mapped from the page cache instead of copied, so opening it costs little
// more than reading it once. The mapping is private: the file is never written. Should the
// file shrink while it is shown, the pages past its new end read as zeros instead of
// faulting.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <algorithm>
#include <vector>

class CTextBuffer {
public:
  // Files from this size on are mapped.
  static constexpr size_t MAP_THRESHOLD = 1 << 20;

  // Takes over bytes allocated with new[] (n bytes plus the spare one).
  CTextBuffer(std::unique_ptr<char[]> bytes, size_t n);
  // Maps n bytes of an open file plus a spare byte; nullptr when the file cannot be mapped.
  static std::unique_ptr<CTextBuffer> MapFile(int fd, size_t n);
  ~CTextBuffer();
  CTextBuffer(const CTextBuffer&) = delete;
  CTextBuffer& operator=(const CTextBuffer&) = delete;

  char* Data() const { return m_pData; }
  size_t Size() const { return m_nSize; }
  bool IsMapped() const { return m_nMapped != 0; }

private:
  CTextBuffer() = default;

  std::unique_ptr<char[]> m_heap;
  char* m_pData = nullptr;
  size_t m_nSize = 0;
  size_t m_nMapped = 0;  // bytes of the mapping, 0 for heap bytes
};

// The lines of a text: each line is the bytes from its start up to its line end. Only the
// starts are kept; a line's end is found by stepping back over the line-end bytes before
// the next line's start, as no line contains one.
class CTextLines {
public:
  // Texts from this size on are split by several threads.
  static constexpr size_t PARALLEL_THRESHOLD = size_t(16) << 20;

  size_t size() const { return m_nCount; }
  bool empty() const { return m_nCount == 0; }
  std::string_view operator[](size_t i) const;
  void clear();

  // Builds the lines of p[0..n) with the line-splitting rule (and writes a NUL at p[n]).
  // Sets bNonAscii when some byte is 0x80 or above. Returns the index of the longest line,
  // the first of them on a tie.
  size_t Split(char* p, size_t n, bool& bNonAscii);

private:
  size_t Start(size_t i) const { return m_starts32.empty() ? m_starts64[i] : m_starts32[i]; }

  const char* m_pBase = nullptr;
  size_t m_nSize = 0;
  size_t m_nCount = 0;
  std::vector<uint32_t> m_starts32;  // texts below 4 GiB
  std::vector<uint64_t> m_starts64;
};

// The line-end bytes: CR, LF, NUL and DLE.
inline bool IsLineEndByte(unsigned char c) { return c == 13 || c == 10 || c == 0 || c == 16; }

// For each of `blocks` blocks of 64 bytes at p, the bits of its line-end bytes (bit i for
// byte i); ORs every byte into high. Uses the widest vector unit the processor has.
void LineEndMasks(const char* p, size_t blocks, uint64_t* masks, uint8_t& high);

// The line-splitting rule over the bytes [from, to) of p[0..n): calls emit(start, end) for
// each line starting there. A line end runs over line-end bytes that differ from its first
// one and never takes in the last byte (n - 1) unless it starts there. `from` must start a
// line; a range that stops short of n must stop at the start of a line. Sets bNonAscii when
// a byte is 0x80 or more.
template <class Emit>
void SplitRange(const char* p, size_t from, size_t to, size_t n, bool& bNonAscii, Emit&& emit) {
  bNonAscii = false;
  if (from >= to) return;
  size_t start = from;  // first byte of the current line
  size_t pos = from;    // first byte not taken by a line end yet
  auto lineEndAt = [&](size_t at) {
    const unsigned char c = static_cast<unsigned char>(p[at]);
    size_t run = 0;
    size_t i = at;
    while (IsLineEndByte(static_cast<unsigned char>(p[i]))) {
      ++run;
      ++i;
      if (i >= n - 1) break;
      if (static_cast<unsigned char>(p[i]) == c) break;
    }
    emit(start, at);
    const size_t last = at + run - 1 < n - 1 ? at + run - 1 : n - 1;
    start = last + 1;
    pos = last + 1;
  };
  uint8_t high = 0;
  size_t block = from;
  constexpr size_t CHUNK = 256;  // blocks whose masks are made at once
  uint64_t masks[CHUNK];
  while (block + 64 <= to) {
    const size_t count = std::min(CHUNK, (to - block) / 64);
    LineEndMasks(p + block, count, masks, high);
    for (size_t k = 0; k < count; ++k, block += 64) {
      for (uint64_t mask = masks[k]; mask != 0; mask &= mask - 1) {
        const size_t at = block + static_cast<size_t>(__builtin_ctzll(mask));
        if (at >= pos) lineEndAt(at);
      }
    }
  }
  for (size_t at = block; at < to; ++at) {
    high |= static_cast<uint8_t>(p[at]);
    if (at >= pos && IsLineEndByte(static_cast<unsigned char>(p[at]))) lineEndAt(at);
  }
  bNonAscii = (high & 0x80) != 0;
  if (to == n && start < n) emit(start, n);
}

// The whole text p[0..n): writes the terminating NUL at p[n] and splits.
template <class Emit>
void SplitText(char* p, size_t n, bool& bNonAscii, Emit&& emit) {
  bNonAscii = false;
  if (n == 0) return;
  p[n] = 0;
  SplitRange(p, 0, n, n, bNonAscii, emit);
}
