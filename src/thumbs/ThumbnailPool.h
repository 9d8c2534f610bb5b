#pragma once
// The threads that make thumbnails: one per core, taking the most wanted job first. A view
// states the cells it wants (with how urgent each is) whenever what it shows changes; jobs it
// no longer wants are dropped before they start. Results go to the view's sink and reach the
// view on the user-interface thread.

#include <QObject>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "thumbs/ThumbnailJob.h"

// Bounds the memory that decodes running at the same time may take.
class CMemoryBudget {
public:
  explicit CMemoryBudget(size_t bytes) : m_nTotal(bytes) {}
  // Waits until the bytes fit; a request larger than the whole budget waits until it runs alone.
  void Acquire(size_t bytes);
  void Release(size_t bytes);

  // Holds bytes of a budget (none when the budget is null) for a scope.
  class Hold {
  public:
    Hold(CMemoryBudget* budget, size_t bytes);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

  private:
    CMemoryBudget* m_pBudget;
    size_t m_nBytes;
  };

private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  const size_t m_nTotal;
  size_t m_nUsed = 0;
};

struct ThumbnailDelivery {
  int generation = 0;
  int index = 0;
  ThumbnailResult result;
};

// Where one view's results wait for the user-interface thread. The view detaches it before it
// goes away; results that arrive later are dropped.
class CThumbnailSink {
public:
  // notify runs on the receiver's thread when results are waiting.
  CThumbnailSink(QObject* receiver, std::function<void()> notify);
  void Detach();
  // From a worker: keeps the result and wakes the receiver once per batch.
  void Post(ThumbnailDelivery delivery);
  // On the receiver's thread: every result waiting.
  std::vector<ThumbnailDelivery> Take();

private:
  std::mutex m_mutex;
  QObject* m_pReceiver;
  std::function<void()> m_notify;
  std::vector<ThumbnailDelivery> m_waiting;
};

class CThumbnailPool {
public:
  struct Want {
    int index = 0;
    int priority = 0;  // smaller runs first
    ThumbnailRequest request;
  };

  // The program's pool: as many threads as cores.
  static CThumbnailPool& Instance();

  CThumbnailPool(int threads, size_t budgetBytes);
  ~CThumbnailPool();
  CThumbnailPool(const CThumbnailPool&) = delete;
  CThumbnailPool& operator=(const CThumbnailPool&) = delete;

  // Replaces the sink's waiting jobs with these (jobs already running carry on and are not
  // queued twice). Returns the indexes of the waiting jobs that were dropped.
  std::vector<int> Schedule(const std::shared_ptr<CThumbnailSink>& sink, int generation, std::vector<Want> wants);
  // Drops every waiting job of the sink.
  void Cancel(const std::shared_ptr<CThumbnailSink>& sink);

  int Threads() const { return static_cast<int>(m_threads.size()); }
  // Jobs waiting or running, over all sinks.
  int Busy() const { return m_nBusy.load(); }

private:
  struct Job {
    std::shared_ptr<CThumbnailSink> sink;
    int generation = 0;
    int index = 0;
    int priority = 0;
    uint64_t order = 0;
    ThumbnailRequest request;
  };
  struct Running {
    CThumbnailSink* sink;
    int generation;
    int index;
  };

  void Work();

  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<Job> m_queue;
  std::vector<Running> m_running;
  uint64_t m_nOrder = 0;
  bool m_bStop = false;
  std::atomic<int> m_nBusy{0};
  CMemoryBudget m_budget;
  std::vector<std::thread> m_threads;
};
