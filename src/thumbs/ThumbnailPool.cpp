#include "thumbs/ThumbnailPool.h"

#include <QMetaObject>
#include <algorithm>

namespace {

// Decodes of ordinary photos take a few megabytes each; a folder of huge pictures is made a few
// at a time within this.
constexpr size_t DECODE_BUDGET_BYTES = size_t(768) << 20;

}  // namespace

// ---------------------------------------------------------------- memory budget

void CMemoryBudget::Acquire(size_t bytes) {
  std::unique_lock lock(m_mutex);
  m_cv.wait(lock, [&] { return m_nUsed == 0 || m_nUsed + bytes <= m_nTotal; });
  m_nUsed += bytes;
}

void CMemoryBudget::Release(size_t bytes) {
  {
    std::lock_guard lock(m_mutex);
    m_nUsed -= std::min(bytes, m_nUsed);
  }
  m_cv.notify_all();
}

CMemoryBudget::Hold::Hold(CMemoryBudget* budget, size_t bytes) : m_pBudget(budget), m_nBytes(bytes) {
  if (m_pBudget) m_pBudget->Acquire(m_nBytes);
}

CMemoryBudget::Hold::~Hold() {
  if (m_pBudget) m_pBudget->Release(m_nBytes);
}

// ---------------------------------------------------------------- sink

CThumbnailSink::CThumbnailSink(QObject* receiver, std::function<void()> notify)
    : m_pReceiver(receiver), m_notify(std::move(notify)) {}

void CThumbnailSink::Detach() {
  std::lock_guard lock(m_mutex);
  m_pReceiver = nullptr;
  m_waiting.clear();
}

void CThumbnailSink::Post(ThumbnailDelivery delivery) {
  std::lock_guard lock(m_mutex);
  if (!m_pReceiver) return;
  m_waiting.push_back(std::move(delivery));
  // The receiver cannot go away while the lock is held (it detaches first), and an event
  // posted to it is dropped by Qt should it go away before the event is handled.
  if (m_waiting.size() == 1) QMetaObject::invokeMethod(m_pReceiver, m_notify, Qt::QueuedConnection);
}

std::vector<ThumbnailDelivery> CThumbnailSink::Take() {
  std::lock_guard lock(m_mutex);
  std::vector<ThumbnailDelivery> taken;
  taken.swap(m_waiting);
  return taken;
}

// ---------------------------------------------------------------- pool

CThumbnailPool& CThumbnailPool::Instance() {
  static CThumbnailPool pool(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())), DECODE_BUDGET_BYTES);
  return pool;
}

CThumbnailPool::CThumbnailPool(int threads, size_t budgetBytes) : m_budget(budgetBytes) {
  for (int i = 0; i < std::max(1, threads); ++i) m_threads.emplace_back([this] { Work(); });
}

CThumbnailPool::~CThumbnailPool() {
  {
    std::lock_guard lock(m_mutex);
    m_bStop = true;
    m_nBusy -= static_cast<int>(m_queue.size());
    m_queue.clear();
  }
  m_cv.notify_all();
  for (std::thread& t : m_threads) t.join();
}

std::vector<int> CThumbnailPool::Schedule(const std::shared_ptr<CThumbnailSink>& sink, int generation,
                                          std::vector<Want> wants) {
  std::vector<int> dropped;
  {
    std::lock_guard lock(m_mutex);
    const size_t before = m_queue.size();
    auto mine = [&](const Job& j) { return j.sink == sink; };
    for (const Job& j : m_queue)
      if (mine(j)) dropped.push_back(j.index);
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), mine), m_queue.end());
    for (Want& w : wants) {
      const bool running = std::any_of(m_running.begin(), m_running.end(), [&](const Running& r) {
        return r.sink == sink.get() && r.generation == generation && r.index == w.index;
      });
      if (running) continue;
      m_queue.push_back(Job{sink, generation, w.index, w.priority, m_nOrder++, std::move(w.request)});
    }
    m_nBusy += static_cast<int>(m_queue.size()) - static_cast<int>(before);
    // What is queued again was not dropped after all.
    std::vector<int> requeued;
    for (const Job& j : m_queue)
      if (j.sink == sink) requeued.push_back(j.index);
    std::sort(requeued.begin(), requeued.end());
    dropped.erase(std::remove_if(dropped.begin(), dropped.end(),
                                 [&](int i) { return std::binary_search(requeued.begin(), requeued.end(), i); }),
                  dropped.end());
  }
  m_cv.notify_all();
  return dropped;
}

void CThumbnailPool::Cancel(const std::shared_ptr<CThumbnailSink>& sink) { Schedule(sink, 0, {}); }

void CThumbnailPool::Work() {
  while (true) {
    Job job;
    {
      std::unique_lock lock(m_mutex);
      m_cv.wait(lock, [&] { return m_bStop || !m_queue.empty(); });
      if (m_bStop) return;
      auto best = std::min_element(m_queue.begin(), m_queue.end(), [](const Job& a, const Job& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
      });
      job = std::move(*best);
      *best = std::move(m_queue.back());
      m_queue.pop_back();
      m_running.push_back(Running{job.sink.get(), job.generation, job.index});
    }
    ThumbnailDelivery delivery{job.generation, job.index, MakeThumbnailPicture(job.request, &m_budget)};
    job.sink->Post(std::move(delivery));
    {
      std::lock_guard lock(m_mutex);
      auto it = std::find_if(m_running.begin(), m_running.end(), [&](const Running& r) {
        return r.sink == job.sink.get() && r.generation == job.generation && r.index == job.index;
      });
      if (it != m_running.end()) m_running.erase(it);
      --m_nBusy;
    }
  }
}
