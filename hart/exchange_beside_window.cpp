#include "hart/exchange_beside_window.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <atomic>
#include <thread>

#include "link/wait.h"

namespace tavro {

uint8_t ExchangeBesideWindow(const std::function<uint8_t()>& exchange) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return exchange();
  // The window's ticks wait for the exchange, as they do for one on this
  // thread (link/wait.h).
  const LineWait lineWait;
  std::atomic<bool> done{false};
  uint8_t result = 0;
  std::thread worker([&] {
    result = exchange();
    done = true;
    // Wakes the wait below, which sleeps until an event comes.
    QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
  });
  while (!done) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
  }
  worker.join();
  // The last lines it logged are queued behind it.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return result;
}

}  // namespace tavro
