#include "text/TextBuffer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/codepage/Encoding.h"

// ---------------------------------------------------------------- mapped files

namespace {

// The mappings of shown texts, for the signal handlers (which may not lock).
constexpr int MAX_MAPPINGS = 8;
struct MappingSlot {
  std::atomic<uintptr_t> begin{0};
  std::atomic<uintptr_t> end{0};
  std::atomic<size_t> fileBytes{0};  // the part mapped from the file, whole pages
  std::atomic<int> fd{-1};           // the leased file, -1 once the lease is gone
  std::atomic<bool> copied{false};
};
MappingSlot g_maps[MAX_MAPPINGS];
size_t g_nPageSize = 4096;
struct sigaction g_previousBus {};
int g_noticePipe[2] = {-1, -1};

// A page of a mapped text past the file's (new) end: put a page of zeros in its place and
// let the read go on. Any other bus error goes where it went before.
void OnBusError(int sig, siginfo_t* info, void* context) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  for (MappingSlot& slot : g_maps) {
    if (address >= slot.begin.load() && address < slot.end.load()) {
      void* page = reinterpret_cast<void*>(address & ~(g_nPageSize - 1));
      if (::mmap(page, g_nPageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED)
        return;
    }
  }
  if ((g_previousBus.sa_flags & SA_SIGINFO) && g_previousBus.sa_sigaction) {
    g_previousBus.sa_sigaction(sig, info, context);
  } else if (g_previousBus.sa_handler != SIG_DFL && g_previousBus.sa_handler != SIG_IGN) {
    g_previousBus.sa_handler(sig);
  } else {
    ::signal(sig, SIG_DFL);
    ::raise(sig);
  }
}

// The mapped pages moved into memory of our own, at the same addresses: a copy-on-write
// page would not do, as a truncation takes those away too.
void CopyMappedPages(MappingSlot& slot) {
  auto* begin = reinterpret_cast<char*>(slot.begin.load());
  const size_t bytes = slot.fileBytes.load();
  if (!begin || bytes == 0) return;
  void* copy = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (copy == MAP_FAILED) return;
  std::memcpy(copy, begin, bytes);
  if (::mremap(copy, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, begin) == MAP_FAILED) ::munmap(copy, bytes);
}

// Another program is about to open a leased file for writing or to truncate it (the
// kernel holds it back until the lease is given up): copy the pages, then let it go on.
void OnLeaseBreak(int, siginfo_t*, void*) {
  const int savedErrno = errno;
  for (MappingSlot& slot : g_maps) {
    int fd = slot.fd.load();
    if (fd < 0 || ::fcntl(fd, F_GETLEASE) == F_RDLCK) continue;
    CopyMappedPages(slot);
    slot.copied.store(true);
    if (!slot.fd.compare_exchange_strong(fd, -1)) continue;  // given up meanwhile
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
    if (g_noticePipe[1] >= 0) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t r = ::write(g_noticePipe[1], &byte, 1);
    }
  }
  errno = savedErrno;
}

bool InstallHandlers() {
  static std::once_flag once;
  static bool installed = false;
  std::call_once(once, [] {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) g_nPageSize = static_cast<size_t>(page);
    if (::pipe2(g_noticePipe, O_NONBLOCK | O_CLOEXEC) != 0) g_noticePipe[0] = g_noticePipe[1] = -1;
    struct sigaction bus {};
    bus.sa_sigaction = OnBusError;
    bus.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&bus.sa_mask);
    struct sigaction lease {};
    lease.sa_sigaction = OnLeaseBreak;
    lease.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&lease.sa_mask);
    installed = ::sigaction(SIGBUS, &bus, &g_previousBus) == 0 && ::sigaction(SIGIO, &lease, nullptr) == 0;
  });
  return installed;
}

int RegisterMapping(uintptr_t begin, uintptr_t end, size_t fileBytes) {
  for (int i = 0; i < MAX_MAPPINGS; ++i) {
    uintptr_t expected = 0;
    if (g_maps[i].begin.compare_exchange_strong(expected, begin)) {
      g_maps[i].end.store(end);
      g_maps[i].fileBytes.store(fileBytes);
      g_maps[i].copied.store(false);
      g_maps[i].fd.store(-1);
      return i;
    }
  }
  return -1;
}

void UnregisterMapping(int slot) {
  if (slot < 0) return;
  MappingSlot& m = g_maps[slot];
  const int fd = m.fd.exchange(-1);
  if (fd >= 0) {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
  }
  m.fileBytes.store(0);
  m.end.store(0);
  m.begin.store(0);
}

// Takes a read lease on a file of ours opened for reading; the lease's own descriptor
// goes to the slot. False when the file cannot be leased (not ours, open for writing
// elsewhere, a file system without leases).
bool TakeLease(int fd, int slot) {
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return false;
  // The signal carries the descriptor, and the handler is in place before the lease.
  if (::fcntl(own, F_SETSIG, SIGIO) != 0 || ::fcntl(own, F_SETLEASE, F_RDLCK) != 0) {
    ::close(own);
    return false;
  }
  g_maps[slot].fd.store(own);
  return true;
}

}  // namespace

CTextBuffer::CTextBuffer(std::unique_ptr<char[]> bytes, size_t n) : m_heap(std::move(bytes)), m_pData(m_heap.get()), m_nSize(n) {}

std::unique_ptr<CTextBuffer> CTextBuffer::MapFile(int fd, size_t n) {
  if (n == 0 || !InstallHandlers()) return nullptr;
  // Room for the bytes and the spare one, then the file over its start.
  const size_t length = (n + 1 + g_nPageSize - 1) / g_nPageSize * g_nPageSize;
  const size_t fileBytes = (n + g_nPageSize - 1) / g_nPageSize * g_nPageSize;
  void* area = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(area);
  const int slot = RegisterMapping(begin, begin + length, fileBytes);
  if (slot < 0) {
    ::munmap(area, length);
    return nullptr;
  }
  // The lease first: from then on no one changes the file unnoticed. Then the file,
  // read-only, so that even a file larger than memory maps; only the page that takes the
  // spare byte is made writable (a private copy of that one page).
  char* spare = static_cast<char*>(area) + n;
  void* sparePage = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(spare) & ~(g_nPageSize - 1));
  struct stat before {}, after {};
  if (!TakeLease(fd, slot) || ::fstat(fd, &before) != 0 || static_cast<size_t>(before.st_size) != n ||
      ::mmap(area, n, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED ||
      (n % g_nPageSize != 0 && ::mprotect(sparePage, g_nPageSize, PROT_READ | PROT_WRITE) != 0) ||
      ::fstat(fd, &after) != 0 || after.st_size != before.st_size) {
    UnregisterMapping(slot);
    ::munmap(area, length);
    return nullptr;
  }
  std::unique_ptr<CTextBuffer> buffer(new CTextBuffer);
  buffer->m_pData = static_cast<char*>(area);
  buffer->m_nSize = n;
  buffer->m_nMapped = length;
  buffer->m_nSlot = slot;
  return buffer;
}

std::unique_ptr<CTextBuffer> CTextBuffer::Scratch(size_t n) {
  InstallHandlers();
  const size_t length = (n + 1 + g_nPageSize - 1) / g_nPageSize * g_nPageSize;
  void* area = MAP_FAILED;
  const char* dir = std::getenv("TMPDIR");
  const int fd = ::open(dir && *dir ? dir : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    // The blocks are taken now: a sparse file would fault on a full disk while being
    // written, and taking them at once also spares each first write the allocation.
    if (::fallocate(fd, 0, 0, static_cast<off_t>(length)) == 0)
      area = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
  }
  if (area == MAP_FAILED) area = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  std::unique_ptr<CTextBuffer> buffer(new CTextBuffer);
  buffer->m_pData = static_cast<char*>(area);
  buffer->m_nSize = n;
  buffer->m_nMapped = length;
  return buffer;
}

CTextBuffer::~CTextBuffer() {
  if (m_nMapped != 0) {
    UnregisterMapping(m_nSlot);
    ::munmap(m_pData, m_nMapped);
  }
}

bool CTextBuffer::WasCopied() const { return m_nSlot >= 0 && g_maps[m_nSlot].copied.load(); }

int CTextBuffer::CopyNoticeFd() {
  InstallHandlers();
  return g_noticePipe[0];
}

void RunInParallel(size_t count, const std::function<void(size_t)>& work) {
  // A part that no thread could take is done here; memory running out in a worker is
  // reported here, where the caller can fail cleanly.
  std::vector<std::thread> workers;
  std::vector<char> failed(count, 0);
  std::vector<size_t> here;
  if (count > 0) here.push_back(0);
  auto run = [&work, &failed](size_t k) {
    try {
      work(k);
    } catch (...) {
      failed[k] = 1;
    }
  };
  for (size_t k = 1; k < count; ++k) {
    try {
      workers.emplace_back(run, k);
    } catch (const std::system_error&) {
      here.push_back(k);
    }
  }
  for (size_t k : here) run(k);
  for (std::thread& t : workers) t.join();
  if (std::find(failed.begin(), failed.end(), 1) != failed.end()) throw std::bad_alloc();
}

std::unique_ptr<CTextBuffer> ConvertUtf16Text(const char* p, size_t n, bool bigEndian, size_t parts) {
  if (parts == 0) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    parts = n >= CTextLines::PARALLEL_THRESHOLD ? std::min<size_t>(8, cores) : 1;
  }
  std::vector<size_t> cuts(parts + 1, n);
  cuts[0] = 0;
  for (size_t k = 1; k < parts; ++k) cuts[k] = std::max(cuts[k - 1], CodePage::Utf16CutNear(p, n, n / parts * k, bigEndian));
  std::vector<size_t> offsets(parts + 1, 0);
  RunInParallel(parts, [&](size_t k) { offsets[k + 1] = CodePage::Utf16ToUtf8Length(p + cuts[k], cuts[k + 1] - cuts[k], bigEndian); });
  for (size_t k = 0; k < parts; ++k) offsets[k + 1] += offsets[k];
  std::unique_ptr<CTextBuffer> out = CTextBuffer::Scratch(offsets[parts]);
  if (!out) throw std::bad_alloc();
  char* o = out->Data();
  RunInParallel(parts, [&](size_t k) { CodePage::Utf16ToUtf8(p + cuts[k], cuts[k + 1] - cuts[k], bigEndian, o + offsets[k]); });
  return out;
}

// ---------------------------------------------------------------- lines

namespace {

[[maybe_unused]] void LineEndMasksPlain(const char* p, size_t blocks, uint64_t* masks, uint8_t& high) {
  for (size_t b = 0; b < blocks; ++b, p += 64) {
    uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) {
      const unsigned char c = static_cast<unsigned char>(p[i]);
      high |= c;
      if (IsLineEndByte(c)) mask |= uint64_t(1) << i;
    }
    masks[b] = mask;
  }
}

#if defined(__SSE2__)
void LineEndMasksSse2(const char* p, size_t blocks, uint64_t* masks, uint8_t& high) {
  const __m128i cr = _mm_set1_epi8(13), lf = _mm_set1_epi8(10), dle = _mm_set1_epi8(16), nul = _mm_setzero_si128();
  __m128i any = _mm_setzero_si128();
  for (size_t b = 0; b < blocks; ++b, p += 64) {
    uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      any = _mm_or_si128(any, v);
      const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, dle), _mm_cmpeq_epi8(v, nul)));
      mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(hit))) << (16 * k);
    }
    masks[b] = mask;
  }
  if (_mm_movemask_epi8(any)) high |= 0x80;
}

__attribute__((target("avx2"))) void LineEndMasksAvx2(const char* p, size_t blocks, uint64_t* masks, uint8_t& high) {
  const __m256i cr = _mm256_set1_epi8(13), lf = _mm256_set1_epi8(10), dle = _mm256_set1_epi8(16);
  const __m256i nul = _mm256_setzero_si256();
  __m256i any = _mm256_setzero_si256();
  for (size_t b = 0; b < blocks; ++b, p += 64) {
    uint64_t mask = 0;
    for (int k = 0; k < 2; ++k) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
      any = _mm256_or_si256(any, v);
      const __m256i hit = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, lf)),
                                          _mm256_or_si256(_mm256_cmpeq_epi8(v, dle), _mm256_cmpeq_epi8(v, nul)));
      mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hit))) << (32 * k);
    }
    masks[b] = mask;
  }
  if (_mm256_movemask_epi8(any)) high |= 0x80;
}
#endif

using MaskFunction = void (*)(const char*, size_t, uint64_t*, uint8_t&);

MaskFunction ChooseMaskFunction() {
#if defined(__SSE2__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return LineEndMasksAvx2;
  return LineEndMasksSse2;
#else
  return LineEndMasksPlain;
#endif
}

}  // namespace

void LineEndMasks(const char* p, size_t blocks, uint64_t* masks, uint8_t& high) {
  static const MaskFunction function = ChooseMaskFunction();
  function(p, blocks, masks, high);
}

const CTextLines::Part& CTextLines::PartOf(size_t line) const {
  size_t k = m_parts.size() - 1;
  while (k > 0 && m_parts[k].firstLine > line) --k;
  return m_parts[k];
}

size_t CTextLines::Start(size_t i) const {
  const Part& part = PartOf(i);
  return part.from + part.starts[i - part.firstLine];
}

std::string_view CTextLines::operator[](size_t i) const {
  const Part& part = PartOf(i);
  const size_t k = i - part.firstLine;
  const size_t start = part.from + part.starts[k];
  size_t end;
  if (k + 1 < part.starts.size()) end = part.from + part.starts[k + 1];
  else end = i + 1 < m_nCount ? Start(i + 1) : m_nSize;
  while (end > start && IsLineEndByte(static_cast<unsigned char>(m_pBase[end - 1]))) --end;
  return std::string_view(m_pBase + start, end - start);
}

size_t CTextLines::LineOfOffset(size_t offset) const {
  if (m_nCount == 0) return 0;
  size_t k = m_parts.size() - 1;
  while (k > 0 && (m_parts[k].starts.empty() || m_parts[k].from > offset)) --k;
  const Part& part = m_parts[k];
  const size_t rel = offset - part.from;
  const auto it = std::upper_bound(part.starts.begin(), part.starts.end(), rel,
                                   [](size_t v, uint32_t s) { return v < s; });
  const size_t index = static_cast<size_t>(it - part.starts.begin());
  return part.firstLine + (index == 0 ? 0 : index - 1);
}

void CTextLines::clear() {
  m_pBase = nullptr;
  m_nSize = m_nCount = 0;
  std::vector<Part>().swap(m_parts);
}

namespace {

size_t CheckUtf8Plain(const unsigned char* s, size_t from, size_t to, size_t limit, bool& bValid) {
  size_t i = from;
  while (i < to) {
#if defined(__SSE2__)
    // Plain ASCII is most of any text: skip it sixteen bytes at a time.
    while (i + 16 <= to && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i))) == 0) i += 16;
    if (i >= to) break;
#endif
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t need;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) need = 1;
    else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      if (c == 0xE0) lo = 0xA0;   // overlong
      if (c == 0xED) hi = 0x9F;   // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      bValid = false;
      return to;
    }
    if (i + need >= limit) {
      bValid = false;
      return to;
    }
    if (s[i + 1] < lo || s[i + 1] > hi) {
      bValid = false;
      return to;
    }
    for (size_t k = 2; k <= need; ++k)
      if ((s[i + k] & 0xC0) != 0x80) {
        bValid = false;
        return to;
      }
    i += need + 1;
  }
  return i;
}

#if defined(__SSE2__)
// One block of the check below: each byte against the one, two and three before it.
__attribute__((target("ssse3"))) inline void Utf8CheckBlock(__m128i input, __m128i& prev, __m128i& error,
                                                            __m128i byte1High, __m128i byte1Low, __m128i byte2High) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i prev1 = _mm_alignr_epi8(input, prev, 15);
  const __m128i high1 = _mm_shuffle_epi8(byte1High, _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble));
  const __m128i low1 = _mm_shuffle_epi8(byte1Low, _mm_and_si128(prev1, nibble));
  const __m128i high2 = _mm_shuffle_epi8(byte2High, _mm_and_si128(_mm_srli_epi16(input, 4), nibble));
  const __m128i special = _mm_and_si128(_mm_and_si128(high1, low1), high2);
  const __m128i third = _mm_subs_epu8(_mm_alignr_epi8(input, prev, 14), _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m128i fourth = _mm_subs_epu8(_mm_alignr_epi8(input, prev, 13), _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m128i must23 = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  error = _mm_or_si128(error, _mm_xor_si128(must23, special));
  prev = input;
}

// The lookup method of Keiser and Lemire: every byte is checked against the one, two and
// three before it, sixteen at a time. Validates s[0..n), which must end on a character
// boundary; a sequence cut by the end is an error.
__attribute__((target("ssse3"))) bool ValidUtf8Ssse3(const unsigned char* s, size_t n) {
  constexpr char TOO_SHORT = 1 << 0, TOO_LONG = 1 << 1, OVERLONG_3 = 1 << 2, TOO_LARGE = 1 << 3,
                 SURROGATE = 1 << 4, OVERLONG_2 = 1 << 5, TOO_LARGE_1000 = 1 << 6, OVERLONG_4 = 1 << 6;
  constexpr char TWO_CONTS = static_cast<char>(1 << 7);
  constexpr char CARRY = TOO_SHORT | TOO_LONG | TWO_CONTS;
  const __m128i byte1High = _mm_setr_epi8(
      TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TWO_CONTS, TWO_CONTS, TWO_CONTS,
      TWO_CONTS, TOO_SHORT | OVERLONG_2, TOO_SHORT, TOO_SHORT | OVERLONG_3 | SURROGATE,
      TOO_SHORT | TOO_LARGE | TOO_LARGE_1000 | OVERLONG_4);
  const __m128i byte1Low = _mm_setr_epi8(
      CARRY | OVERLONG_3 | OVERLONG_2 | OVERLONG_4, CARRY | OVERLONG_2, CARRY, CARRY, CARRY | TOO_LARGE,
      CARRY | TOO_LARGE | TOO_LARGE_1000, CARRY | TOO_LARGE | TOO_LARGE_1000, CARRY | TOO_LARGE | TOO_LARGE_1000,
      CARRY | TOO_LARGE | TOO_LARGE_1000, CARRY | TOO_LARGE | TOO_LARGE_1000, CARRY | TOO_LARGE | TOO_LARGE_1000,
      CARRY | TOO_LARGE | TOO_LARGE_1000, CARRY | TOO_LARGE | TOO_LARGE_1000,
      CARRY | TOO_LARGE | TOO_LARGE_1000 | SURROGATE, CARRY | TOO_LARGE | TOO_LARGE_1000,
      CARRY | TOO_LARGE | TOO_LARGE_1000);
  const __m128i byte2High = _mm_setr_epi8(
      TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT,
      TOO_LONG | OVERLONG_2 | TWO_CONTS | OVERLONG_3 | TOO_LARGE_1000 | OVERLONG_4,
      TOO_LONG | OVERLONG_2 | TWO_CONTS | OVERLONG_3 | TOO_LARGE, TOO_LONG | OVERLONG_2 | TWO_CONTS | SURROGATE | TOO_LARGE,
      TOO_LONG | OVERLONG_2 | TWO_CONTS | SURROGATE | TOO_LARGE, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT);
  // The last bytes of a block that still need continuation bytes in the next one.
  const __m128i incompleteLimit = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                static_cast<char>(0xEF), static_cast<char>(0xDF), static_cast<char>(0xBF));
  __m128i prev = _mm_setzero_si128();
  __m128i error = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (_mm_movemask_epi8(input) == 0) {
      // ASCII: only a sequence left open by the block before can be wrong here.
      error = _mm_or_si128(error, _mm_subs_epu8(prev, incompleteLimit));
      prev = input;
      continue;
    }
    Utf8CheckBlock(input, prev, error, byte1High, byte1Low, byte2High);
  }
  alignas(16) unsigned char tail[16] = {};
  std::memcpy(tail, s + i, n - i);
  Utf8CheckBlock(_mm_load_si128(reinterpret_cast<const __m128i*>(tail)), prev, error, byte1High, byte1Low, byte2High);
  // What is still open at the end is cut short.
  Utf8CheckBlock(_mm_setzero_si128(), prev, error, byte1High, byte1Low, byte2High);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) == 0xFFFF;
}
#endif

using Utf8Function = bool (*)(const unsigned char*, size_t);

bool ValidUtf8Plain(const unsigned char* s, size_t n) {
  bool valid = true;
  CheckUtf8Plain(s, 0, n, n, valid);
  return valid;
}

Utf8Function ChooseUtf8Function() {
#if defined(__SSE2__)
  if (CodePage::CpuHasSsse3()) return ValidUtf8Ssse3;
#endif
  return ValidUtf8Plain;
}

}  // namespace

bool IsValidUtf8Block(const unsigned char* s, size_t n) {
  static const Utf8Function function = ChooseUtf8Function();
  return function(s, n);
}

size_t CheckUtf8(const unsigned char* s, size_t from, size_t to, size_t limit, bool& bValid) {
  if (from >= to) return from;
  // Up to a character boundary, unless this is the end: the rest goes with the next piece.
  size_t cut = to;
  if (to < limit)
    for (int back = 0; back < 3 && cut > from && (s[cut] & 0xC0) == 0x80; ++back) --cut;
  if (!IsValidUtf8Block(s + from, cut - from)) bValid = false;
  return cut;
}

namespace {

// The lines of one part of a text.
struct LinePart {
  size_t from = 0, to = 0;
  std::vector<uint32_t> starts;
  size_t longest = 0, longestLength = 0;
  bool nonAscii = false;
  bool utf8 = true;

  void Split(const char* p, size_t n, bool checkUtf8) {
    SplitRange(
        p, from, to, n, nonAscii,
        [this](size_t start, size_t end) {
          if (end - start > longestLength) {
            longestLength = end - start;
            longest = starts.size();
          }
          starts.push_back(static_cast<uint32_t>(start - from));
        },
        checkUtf8 ? &utf8 : nullptr);
  }
};

// The first line start at or after x: a byte after a line-end byte that is none itself.
// No line end that begins before it reaches it, so the parts split independently.
// Looks in [x, limit) only, and returns limit when none is there; the line-end bytes are
// found 64 at a time, so a text of one huge line costs one quick pass.
size_t LineStartFrom(const char* p, size_t x, size_t limit) {
  size_t i = std::max<size_t>(x, 1);
  while (i < limit) {
    // The next line-end byte at or after i - 1.
    size_t at = i - 1;
    uint8_t high = 0;
    uint64_t mask = 0;
    while (at + 64 <= limit) {
      LineEndMasks(p + at, 1, &mask, high);
      if (mask != 0) break;
      at += 64;
    }
    if (mask != 0) {
      at += static_cast<size_t>(__builtin_ctzll(mask));
    } else {
      while (at < limit && !IsLineEndByte(static_cast<unsigned char>(p[at]))) ++at;
      if (at >= limit) return limit;
    }
    // Past the run of line-end bytes.
    i = at + 1;
    while (i < limit && IsLineEndByte(static_cast<unsigned char>(p[i]))) ++i;
    if (i < limit) return i;
  }
  return limit;
}

}  // namespace

size_t CTextLines::Split(char* p, size_t n, SplitInfo& info, bool bCheckUtf8) {
  clear();
  info = SplitInfo{};
  m_pBase = p;
  m_nSize = n;
  if (n == 0) return 0;
  p[n] = 0;
  // A large text is split in parts side by side; every part stays below 4 GiB, so its line
  // starts fit 32 bits.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  size_t partCount = n >= PARALLEL_THRESHOLD ? std::min<size_t>(8, cores) : 1;
  partCount = std::max<size_t>(partCount, n / (size_t(3) << 30) + 1);
  // Each cut is looked for before the next one's nominal place; where a stretch holds no
  // line start (a huge line), the parts on either side are one.
  std::vector<size_t> cuts{0};
  for (size_t k = 1; k < partCount; ++k) {
    const size_t limit = k + 1 < partCount ? n / partCount * (k + 1) : n;
    const size_t cut = LineStartFrom(p, std::max(cuts.back(), n / partCount * k), limit);
    if (cut < limit) cuts.push_back(cut);
  }
  cuts.push_back(n);
  partCount = cuts.size() - 1;
  std::vector<LinePart> parts(partCount);
  for (size_t k = 0; k < partCount; ++k) {
    parts[k].from = cuts[k];
    parts[k].to = cuts[k + 1];
  }
  // Room for the starts as a sample of each part predicts them, so that growing the list
  // seldom copies it.
  for (LinePart& part : parts) {
    const size_t sample = std::min<size_t>(part.to - part.from, 256 * 1024);
    size_t ends = 0;
    for (size_t i = part.from; i < part.from + sample; ++i) ends += IsLineEndByte(static_cast<unsigned char>(p[i]));
    const double perByte = sample > 0 ? double(ends) / double(sample) : 0.0;
    part.starts.reserve(static_cast<size_t>(perByte * 1.1 * double(part.to - part.from)) + 1024);
  }
  RunInParallel(partCount, [&parts, p, n, bCheckUtf8](size_t k) { parts[k].Split(p, n, bCheckUtf8); });

  size_t total = 0, longest = 0, longestLength = 0;
  m_parts.reserve(partCount);
  for (LinePart& part : parts) {
    if (!part.starts.empty() && part.longestLength > longestLength) {
      longestLength = part.longestLength;
      longest = total + part.longest;
    }
    info.bNonAscii = info.bNonAscii || part.nonAscii;
    info.bUtf8 = info.bUtf8 && part.utf8;
    if (part.starts.empty()) continue;
    m_parts.push_back(Part{part.from, total, std::move(part.starts)});
    total += m_parts.back().starts.size();
  }
  m_nCount = total;
  return longest;
}
