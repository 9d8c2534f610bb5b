#include "text/TextBuffer.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// ---------------------------------------------------------------- mapped files

namespace {

// The mappings of shown texts, for the bus-error handler (which may not lock).
constexpr int MAX_MAPPINGS = 8;
std::atomic<uintptr_t> g_mapBegin[MAX_MAPPINGS];
std::atomic<uintptr_t> g_mapEnd[MAX_MAPPINGS];
size_t g_nPageSize = 4096;
struct sigaction g_previousBus {};

// A page of a mapped text past the file's (new) end: put a page of zeros in its place and
// let the read go on. Any other bus error goes where it went before.
void OnBusError(int sig, siginfo_t* info, void* context) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  for (int i = 0; i < MAX_MAPPINGS; ++i) {
    if (address >= g_mapBegin[i].load() && address < g_mapEnd[i].load()) {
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

bool InstallBusHandler() {
  static std::once_flag once;
  static bool installed = false;
  std::call_once(once, [] {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) g_nPageSize = static_cast<size_t>(page);
    struct sigaction sa {};
    sa.sa_sigaction = OnBusError;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    installed = ::sigaction(SIGBUS, &sa, &g_previousBus) == 0;
  });
  return installed;
}

int RegisterMapping(uintptr_t begin, uintptr_t end) {
  for (int i = 0; i < MAX_MAPPINGS; ++i) {
    uintptr_t expected = 0;
    if (g_mapBegin[i].compare_exchange_strong(expected, begin)) {
      g_mapEnd[i].store(end);
      return i;
    }
  }
  return -1;
}

void UnregisterMapping(uintptr_t begin) {
  for (int i = 0; i < MAX_MAPPINGS; ++i)
    if (g_mapBegin[i].load() == begin) {
      g_mapEnd[i].store(0);
      g_mapBegin[i].store(0);
    }
}

}  // namespace

CTextBuffer::CTextBuffer(std::unique_ptr<char[]> bytes, size_t n) : m_heap(std::move(bytes)), m_pData(m_heap.get()), m_nSize(n) {}

std::unique_ptr<CTextBuffer> CTextBuffer::MapFile(int fd, size_t n) {
  if (n == 0 || !InstallBusHandler()) return nullptr;
  // Room for the bytes and the spare one, then the file over its start.
  const size_t length = (n + 1 + g_nPageSize - 1) / g_nPageSize * g_nPageSize;
  void* area = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(area);
  if (RegisterMapping(begin, begin + length) < 0) {
    ::munmap(area, length);
    return nullptr;
  }
  // Read-only, so that even a file larger than memory maps; only the page that takes the
  // spare byte is made writable (a private copy of that one page).
  char* spare = static_cast<char*>(area) + n;
  void* sparePage = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(spare) & ~(g_nPageSize - 1));
  if (::mmap(area, n, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED ||
      (n % g_nPageSize != 0 && ::mprotect(sparePage, g_nPageSize, PROT_READ | PROT_WRITE) != 0)) {
    UnregisterMapping(begin);
    ::munmap(area, length);
    return nullptr;
  }
  std::unique_ptr<CTextBuffer> buffer(new CTextBuffer);
  buffer->m_pData = static_cast<char*>(area);
  buffer->m_nSize = n;
  buffer->m_nMapped = length;
  return buffer;
}

CTextBuffer::~CTextBuffer() {
  if (m_nMapped != 0) {
    ::munmap(m_pData, m_nMapped);
    UnregisterMapping(reinterpret_cast<uintptr_t>(m_pData));
  }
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

std::string_view CTextLines::operator[](size_t i) const {
  const size_t start = Start(i);
  size_t end = i + 1 < m_nCount ? Start(i + 1) : m_nSize;
  while (end > start && IsLineEndByte(static_cast<unsigned char>(m_pBase[end - 1]))) --end;
  return std::string_view(m_pBase + start, end - start);
}

void CTextLines::clear() {
  m_pBase = nullptr;
  m_nSize = m_nCount = 0;
  std::vector<uint32_t>().swap(m_starts32);
  std::vector<uint64_t>().swap(m_starts64);
}

namespace {

// The lines of one part of a text.
struct LinePart {
  size_t from = 0, to = 0;
  std::vector<uint64_t> starts;
  size_t longest = 0, longestLength = 0, count = 0;
  bool nonAscii = false;

  void Split(const char* p, size_t n) {
    SplitRange(p, from, to, n, nonAscii, [this](size_t start, size_t end) {
      starts.push_back(start);
      if (end - start > longestLength) {
        longestLength = end - start;
        longest = count;
      }
      ++count;
    });
  }
};

// The first line start at or after x: a byte after a line-end byte that is none itself.
// No line end that begins before it reaches it, so the parts split independently.
size_t LineStartFrom(const char* p, size_t x, size_t n) {
  for (size_t i = std::max<size_t>(x, 1); i < n; ++i)
    if (IsLineEndByte(static_cast<unsigned char>(p[i - 1])) && !IsLineEndByte(static_cast<unsigned char>(p[i]))) return i;
  return n;
}

}  // namespace

size_t CTextLines::Split(char* p, size_t n, bool& bNonAscii) {
  clear();
  bNonAscii = false;
  m_pBase = p;
  m_nSize = n;
  if (n == 0) return 0;
  p[n] = 0;
  // A large text is split in parts side by side; the parts join before the lines are used.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t partCount = n >= PARALLEL_THRESHOLD ? std::min<size_t>(4, cores) : 1;
  std::vector<LinePart> parts(partCount);
  size_t from = 0;
  for (size_t k = 0; k < partCount; ++k) {
    parts[k].from = from;
    parts[k].to = k + 1 == partCount ? n : std::max(from, LineStartFrom(p, n / partCount * (k + 1), n));
    from = parts[k].to;
  }
  for (LinePart& part : parts) part.starts.reserve((part.to - part.from) / 24 + 16);
  // A part that no thread could take is split here; memory running out in a worker is
  // reported here, where the open can fail cleanly.
  std::vector<std::thread> workers;
  std::vector<char> failed(partCount, 0);
  std::vector<size_t> here{0};
  for (size_t k = 1; k < partCount; ++k) {
    try {
      workers.emplace_back([&parts, &failed, k, p, n] {
        try {
          parts[k].Split(p, n);
        } catch (...) {
          failed[k] = 1;
        }
      });
    } catch (const std::system_error&) {
      here.push_back(k);
    }
  }
  for (size_t k : here) {
    try {
      parts[k].Split(p, n);
    } catch (...) {
      failed[k] = 1;
    }
  }
  for (std::thread& t : workers) t.join();
  if (std::find(failed.begin(), failed.end(), 1) != failed.end()) throw std::bad_alloc();

  size_t total = 0, longest = 0, longestLength = 0;
  for (const LinePart& part : parts) {
    if (part.count > 0 && part.longestLength > longestLength) {
      longestLength = part.longestLength;
      longest = total + part.longest;
    }
    total += part.count;
    bNonAscii = bNonAscii || part.nonAscii;
  }
  if (n <= UINT32_MAX) {
    m_starts32.reserve(total);
    for (const LinePart& part : parts)
      for (uint64_t start : part.starts) m_starts32.push_back(static_cast<uint32_t>(start));
  } else {
    m_starts64.reserve(total);
    for (const LinePart& part : parts) m_starts64.insert(m_starts64.end(), part.starts.begin(), part.starts.end());
  }
  m_nCount = total;
  return longest;
}
