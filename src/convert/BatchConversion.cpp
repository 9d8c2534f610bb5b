#include "convert/BatchConversion.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "app/QuorvinApp.h"
#include "convert/ConvertFiles.h"
#include "platform/codepage/CodePage.h"
#include "platform/fileio/AtomicFile.h"
#include "platform/imaging/ImageHeader.h"
#include "resources/Strings.h"

std::atomic<int> g_bConvertCancel{0};

bool ConvertTextsJapanese() {
  const CQuorvinApp* app = AfxGetQuorvinApp();
  return app ? app->m_bJapanese : CodePage::IsJapaneseLocale();
}

int ConvertJobCount(int nJobs) {
  constexpr int MAX_JOBS = 256;
  if (nJobs > 0) return std::min(nJobs, MAX_JOBS);
  return int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(MAX_JOBS)));
}

namespace {

using FileId = std::pair<dev_t, ino_t>;

bool IdOf(const std::string& path, FileId& id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

bool NameTaken(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

long long FileBytes(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_size : 0;
}

// The pictures in the workers' hands share one budget: a request waits until it fits beside
// the others, and one larger than the whole budget waits until it is alone.
class CMemoryBudget {
public:
  explicit CMemoryBudget(long long limit) : m_nLimit(limit) {}
  void Acquire(long long bytes) {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [&] { return m_nUsed == 0 || m_nUsed + bytes <= m_nLimit; });
    m_nUsed += bytes;
  }
  // More for a request already held, only when it fits at once (a picture larger than its
  // header said); false leaves the hold as it was.
  bool TryGrow(long long more) {
    std::lock_guard lock(m_mutex);
    if (m_nUsed + more > m_nLimit) return false;
    m_nUsed += more;
    return true;
  }
  void Release(long long bytes) {
    {
      std::lock_guard lock(m_mutex);
      m_nUsed -= bytes;
    }
    m_cv.notify_all();
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  long long m_nLimit;
  long long m_nUsed = 0;
};

constexpr size_t NONE = size_t(-1);

struct FileSlot {
  FileReport report;
  size_t nSameOutputAs = NONE;  // the last earlier file with the same output name
  bool bStopsRun = false;       // its output folder could not be made
  bool bDone = false;
};

// Files are started strictly in list order, at most nJobs at once, and never more than nJobs - 1
// ahead of the file the frame was told about last: with one worker that is exactly "announce,
// then convert", and Cancel stops before the next file as it always did.
class CBatchRun {
public:
  CBatchRun(const ConvertOptions& options, int nQuality, std::vector<std::string> files)
      : m_options(options), m_nQuality(nQuality), m_files(std::move(files)), m_slots(m_files.size()),
        m_nLimit(m_files.size()), m_nJobs(size_t(ConvertJobCount(options.nJobs))),
        m_budget(CONVERT_MEMORY_BUDGET), m_bJapanese(ConvertTextsJapanese()) {
    // No output may replace one of the files being converted.
    for (const std::string& f : m_files)
      if (FileId id; IdOf(f, id)) m_sources.insert(id);
  }

  BatchResult Run(const ConvertSender& send, const ConvertObserver& onFile) {
    BatchResult result;
    result.nListed = int(m_files.size());
    g_bConvertCancel = 0;
    send(WM_CONVERT_START, result.nListed, {});
    std::vector<std::thread> workers;
    for (size_t w = 0; w < std::min(m_nJobs, m_files.size()); ++w) workers.emplace_back([this] { Work(); });
    for (size_t i = 0; i < m_files.size(); ++i) {
      {
        std::unique_lock lock(m_mutex);
        if (i >= m_nLimit) break;
        if (i >= m_nNextToStart && g_bConvertCancel != 0) {
          result.bCancelled = true;
          break;
        }
        m_nAnnounced = i + 1;  // from here on the file is converted, Cancel or not
      }
      m_cv.notify_all();
      const std::string rel = RelativePath(m_options.strSourceFolder, m_files[i]);
      send(WM_CONVERT_POS, static_cast<long long>(i + 1), {});
      send(WM_CONVERT_FROM, 0, rel);
      send(WM_CONVERT_TO, 0, rel);
      send(WM_CONVERT_REDRAW, 0, {});
      FileSlot* slot = nullptr;
      {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [&] { return m_slots[i].bDone; });
        slot = &m_slots[i];
      }
      const FileReport& report = slot->report;
      switch (report.outcome) {
        case FileOutcome::Converted: ++result.nConverted; break;
        case FileOutcome::Skipped: ++result.nSkipped; break;
        case FileOutcome::Failed: ++result.nFailed; break;
      }
      if (report.outcome != FileOutcome::Converted) result.problems.push_back(report.strFrom + ": " + report.strReason);
      if (onFile) onFile(report);
      if (slot->bStopsRun) {
        result.bStopped = true;
        break;
      }
    }
    {
      std::lock_guard lock(m_mutex);
      m_bFinished = true;
    }
    m_cv.notify_all();
    for (std::thread& t : workers) t.join();
    send(WM_CONVERT_END, 0, m_options.strDestFolder);
    return result;
  }

private:
  void Work() {
    for (;;) {
      size_t i = 0;
      {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [&] {
          return m_bFinished || m_nNextToStart >= m_nLimit || m_nNextToStart + 1 < m_nAnnounced + m_nJobs;
        });
        if (m_bFinished || m_nNextToStart >= m_nLimit) return;
        i = m_nNextToStart;
        // A file the frame has not been told about yet is not started after Cancel.
        if (i >= m_nAnnounced && g_bConvertCancel != 0) return;
        ++m_nNextToStart;
        Take(i);
      }
      m_cv.notify_all();
      Convert(i);
      {
        std::lock_guard lock(m_mutex);
        m_slots[i].bDone = true;
      }
      m_cv.notify_all();
    }
  }

  // Under the lock, in list order: the output path, its folder, and the earlier file it shares
  // a name with. A folder that cannot be made ends the list at this file.
  void Take(size_t i) {
    FileSlot& slot = m_slots[i];
    slot.report.nIndex = i;
    slot.report.strFrom = RelativePath(m_options.strSourceFolder, m_files[i]);
    std::string output, reason;
    if (!MakeOutputPath(m_options.strSourceFolder, m_options.strDestFolder, m_files[i], m_options.strTargetExt,
                        output, &reason)) {
      slot.report.outcome = FileOutcome::Failed;
      slot.report.strReason = FormatResString(IDS_BATCH_FOLDER_FAILED, m_bJapanese, {reason});
      slot.bStopsRun = true;
      m_nLimit = i + 1;
      return;
    }
    slot.report.strOutput = output;
    const auto [it, fresh] = m_lastWithOutput.try_emplace(output, i);
    if (!fresh) {
      slot.nSameOutputAs = it->second;
      it->second = i;
    }
  }

  void Convert(size_t i) {
    FileSlot& slot = m_slots[i];
    FileReport& report = slot.report;
    if (slot.bStopsRun) return;
    if (slot.nSameOutputAs != NONE) {
      // The earlier file decides first, as it would one at a time.
      std::unique_lock lock(m_mutex);
      m_cv.wait(lock, [&] { return m_slots[slot.nSameOutputAs].bDone; });
    }
    const std::string& output = report.strOutput;
    if (FileId id; IdOf(output, id) && m_sources.count(id)) {
      Skip(report, LoadResString(IDS_BATCH_OVER_SOURCE, m_bJapanese));
      return;
    }
    if (!m_options.bOverwrite && NameTaken(output)) {
      Skip(report, TakenReason(slot));
      return;
    }
    // Held before the file is read: its bytes, its pixels as the header declares them and the
    // scaled copy; a picture that turns out larger adds what it can.
    const long long fileBytes = FileBytes(m_files[i]);
    const Imaging::ImageHeader header = Imaging::ReadImageHeader(m_files[i]);
    long long held = NeededBytes(fileBytes, header.width, header.height);
    m_budget.Acquire(held);
    Imaging::CImage image = LoadConvertSource(m_files[i]);
    if (const long long real = NeededBytes(fileBytes, image.Width(), image.Height());
        real > held && m_budget.TryGrow(real - held))
      held = real;
    ConvertStatus status = ConvertStatus::Ok;
    int renameError = 0;
    if (m_options.bOverwrite || image.IsEmpty()) {
      // An empty picture writes nothing: the status alone says why.
      status = ConvertImage(output, m_options, image, m_nQuality);
    } else {
      // Written under a temporary name and then given the output name only if that is still
      // free, so a file that appears meanwhile is not replaced either.
      std::string temp;
      if (CreateTempBeside(output, temp) != 0) {
        status = ConvertStatus::WriteFailed;
      } else {
        status = ConvertImage(output, m_options, image, m_nQuality, temp);
        if (status == ConvertStatus::Ok) renameError = RenameNoReplace(temp, output);
        if (status != ConvertStatus::Ok || renameError != 0) ::unlink(temp.c_str());
      }
    }
    image = Imaging::CImage();
    m_budget.Release(held);
    if (renameError == EEXIST) {
      Skip(report, TakenReason(slot));
    } else if (renameError != 0) {
      report.outcome = FileOutcome::Failed;
      report.strReason = DescribeConvertStatus(ConvertStatus::WriteFailed, m_bJapanese) + " (" +
                         std::strerror(renameError) + ")";
    } else if (status != ConvertStatus::Ok) {
      report.outcome = FileOutcome::Failed;
      report.strReason = DescribeConvertStatus(status, m_bJapanese);
    } else {
      report.outcome = FileOutcome::Converted;
    }
  }

  long long NeededBytes(long long fileBytes, long long width, long long height) const {
    const ScaleDecision size = DecideScale(int(std::min<long long>(width, INT_MAX)), int(std::min<long long>(height, INT_MAX)),
                                           m_options.bBySize, m_options.fScale, m_options.nWidth, m_options.nHeight,
                                           m_options.bKeepRatio);
    return fileBytes + Imaging::CImage::PixelBytes(width, height) +
           (size.bScale ? Imaging::CImage::PixelBytes(size.nWidth, size.nHeight) : 0);
  }

  std::string TakenReason(const FileSlot& slot) {
    size_t writer = NONE;
    {
      // The nearest earlier file of the same name that was written made the file there.
      std::lock_guard lock(m_mutex);
      for (size_t k = slot.nSameOutputAs; k != NONE; k = m_slots[k].nSameOutputAs)
        if (m_slots[k].bDone && m_slots[k].report.outcome == FileOutcome::Converted) {
          writer = k;
          break;
        }
    }
    if (writer == NONE) return LoadResString(IDS_BATCH_NAME_TAKEN, m_bJapanese);
    return FormatResString(IDS_BATCH_SAME_OUTPUT, m_bJapanese, {m_slots[writer].report.strFrom});
  }

  static void Skip(FileReport& report, const std::string& reason) {
    report.outcome = FileOutcome::Skipped;
    report.strReason = reason;
  }

  const ConvertOptions& m_options;
  const int m_nQuality;
  const std::vector<std::string> m_files;
  std::vector<FileSlot> m_slots;
  std::set<FileId> m_sources;
  std::map<std::string, size_t> m_lastWithOutput;

  std::mutex m_mutex;
  std::condition_variable m_cv;
  size_t m_nNextToStart = 0;
  size_t m_nAnnounced = 0;
  size_t m_nLimit;
  bool m_bFinished = false;
  const size_t m_nJobs;
  CMemoryBudget m_budget;
  const bool m_bJapanese;
};

}  // namespace

BatchResult RunBatchConversion(const ConvertOptions& options, int nQuality, const ConvertSender& send,
                               const ConvertObserver& onFile) {
  std::vector<std::string> files;
  CollectImageFiles(options.strSourceFolder, files, options.bSubfolders, options.strTargetExt.empty());
  CBatchRun run(options, nQuality, std::move(files));
  return run.Run(send, onFile);
}

std::string OutcomeWord(FileOutcome outcome, bool bJapanese) {
  switch (outcome) {
    case FileOutcome::Converted: return LoadResString(IDS_BATCH_CONVERTED, bJapanese);
    case FileOutcome::Skipped: return LoadResString(IDS_BATCH_SKIPPED, bJapanese);
    case FileOutcome::Failed: return LoadResString(IDS_BATCH_FAILED, bJapanese);
  }
  return {};
}

std::string BuildRunSummary(const BatchResult& result, const std::string& source, bool bJapanese) {
  if (result.nListed == 0) return FormatResString(IDS_BATCH_NO_IMAGES, bJapanese, {source});
  std::string text = FormatResString(IDS_BATCH_SUMMARY, bJapanese,
                                     {std::to_string(result.nConverted), std::to_string(result.nSkipped),
                                      std::to_string(result.nFailed)});
  if (result.bCancelled) text += " " + LoadResString(IDS_BATCH_CANCELLED, bJapanese);
  constexpr size_t SHOWN = 10;
  for (size_t i = 0; i < result.problems.size() && i < SHOWN; ++i) text += "\n" + result.problems[i];
  if (result.problems.size() > SHOWN) text += "\n...";
  return text;
}
