#pragma once
// The bytes of a loaded text file, with one spare byte after them, and the lines that
// point into them.
//
// A large file is mapped from the page cache instead of copied, so opening it costs little
// more than reading it once. The mapping is private and the file is never written. What is
// shown must stay the file as it was opened, so a file is mapped only under a read lease:
// before another program may open the file for writing or truncate it, the kernel tells
// us, and the mapped pages are turned into a private copy first. A file that cannot be
// leased is read into memory instead. Should pages go missing all the same, they read as
// zeros instead of faulting.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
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
  // Maps n bytes of a file opened for reading, plus a spare byte, under a read lease;
  // nullptr when the file cannot be mapped or leased.
  static std::unique_ptr<CTextBuffer> MapFile(int fd, size_t n);
  // Writable room for n bytes plus a spare one, backed by an unlinked temporary file where
  // one can be made (so a converted text does not weigh on memory); nullptr when short.
  static std::unique_ptr<CTextBuffer> Scratch(size_t n);
  ~CTextBuffer();
  CTextBuffer(const CTextBuffer&) = delete;
  CTextBuffer& operator=(const CTextBuffer&) = delete;

  char* Data() const { return m_pData; }
  size_t Size() const { return m_nSize; }
  bool IsMapped() const { return m_nMapped != 0; }
  // True once another program wanted to change the file and the bytes became our own copy.
  bool WasCopied() const;

  // The read end of a pipe that gets a byte whenever a leased file was copied.
  static int CopyNoticeFd();

private:
  CTextBuffer() = default;

  std::unique_ptr<char[]> m_heap;
  char* m_pData = nullptr;
  size_t m_nSize = 0;
  size_t m_nMapped = 0;  // bytes of the mapping, 0 for heap bytes
  int m_nSlot = -1;      // the lease's entry, -1 without a lease
};

// Runs work(0) .. work(count - 1) side by side, one thread each (work(0) on this thread).
// An exception in any of them is thrown here as std::bad_alloc once all have ended.
void RunInParallel(size_t count, const std::function<void(size_t)>& work);

// The UTF-8 of UTF-16 bytes in a scratch buffer, converted in `parts` pieces side by side
// (0: as many as the size calls for), each cut between two units and never inside a
// surrogate pair. Throws std::bad_alloc when no room can be had.
std::unique_ptr<CTextBuffer> ConvertUtf16Text(const char* p, size_t n, bool bigEndian, size_t parts = 0);

// What the split learnt about the bytes besides their lines.
struct SplitInfo {
  bool bNonAscii = false;  // some byte is 0x80 or above
  bool bUtf8 = true;       // the bytes are valid UTF-8
};

// The views count lines and columns in ints: a count or an offset beyond INT_MAX (a text of
// more lines, a line of more bytes) stays at INT_MAX, so what lies beyond is out of reach but
// never wraps round.
inline int SaturateToInt(size_t n) { return static_cast<int>(std::min<size_t>(n, INT_MAX)); }

// The lines of a text: each line is the bytes from its start up to its line end. Only the
// starts are kept, 4 bytes a line, in the parts the text was split in side by side; a
// line's end is found by stepping back over the line-end bytes before the next line's
// start, as no line contains one.
class CTextLines {
public:
  // Texts from this size on are split by several threads.
  static constexpr size_t PARALLEL_THRESHOLD = size_t(16) << 20;

  size_t size() const { return m_nCount; }
  bool empty() const { return m_nCount == 0; }
  std::string_view operator[](size_t i) const;
  // The offset of line i's first byte in the text.
  size_t Start(size_t i) const;
  // The line holding the text offset (the last line for offsets past the end).
  size_t LineOfOffset(size_t offset) const;
  const char* Base() const { return m_pBase; }
  size_t TextSize() const { return m_nSize; }
  void clear();

  // Builds the lines of p[0..n) with the line-splitting rule (and writes a NUL at p[n]),
  // checking in the same pass whether the bytes are valid UTF-8 unless bCheckUtf8 is off
  // (bytes known to be UTF-8 then count as such). Returns the index of the longest line,
  // the first of them on a tie.
  size_t Split(char* p, size_t n, SplitInfo& info, bool bCheckUtf8 = true);
  size_t Split(char* p, size_t n, bool& bNonAscii) {
    SplitInfo info;
    const size_t longest = Split(p, n, info);
    bNonAscii = info.bNonAscii;
    return longest;
  }

  struct Part {
    size_t from = 0;               // the text offset of the part's first line
    size_t firstLine = 0;          // index of that line
    std::vector<uint32_t> starts;  // line starts, relative to from
  };

private:
  const Part& PartOf(size_t line) const;

  const char* m_pBase = nullptr;
  size_t m_nSize = 0;
  size_t m_nCount = 0;
  std::vector<Part> m_parts;
};

// Checks the UTF-8 sequences that start in [from, to) of s, reading up to `limit` to
// complete the last one. Returns where the next check starts; clears bValid at the first
// invalid or cut sequence.
size_t CheckUtf8(const unsigned char* s, size_t from, size_t to, size_t limit, bool& bValid);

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
// With pUtf8, also checks that the range is valid UTF-8, each piece while it is in the cache.
template <class Emit>
void SplitRange(const char* p, size_t from, size_t to, size_t n, bool& bNonAscii, Emit&& emit, bool* pUtf8 = nullptr) {
  bNonAscii = false;
  if (from >= to) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  size_t checked = from;  // where the UTF-8 check goes on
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
    uint8_t chunkHigh = 0;
    LineEndMasks(p + block, count, masks, chunkHigh);
    high |= chunkHigh;
    if (pUtf8 && *pUtf8) {
      const size_t chunkEnd = block + 64 * count;
      // No sequence starts or goes on in a chunk of ASCII bytes: what the last piece left
      // open must end before it.
      if (chunkHigh & 0x80) {
        checked = CheckUtf8(bytes, checked, chunkEnd, to, *pUtf8);
      } else {
        if (checked < block) CheckUtf8(bytes, checked, block, block, *pUtf8);
        checked = std::max(checked, chunkEnd);
      }
    }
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
  if (pUtf8 && *pUtf8 && bNonAscii && checked < to) CheckUtf8(bytes, checked, to, to, *pUtf8);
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
