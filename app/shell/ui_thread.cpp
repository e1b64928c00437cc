#include "app/shell/ui_thread.h"

#include <QCoreApplication>
#include <QThread>

namespace tavro {
namespace {

// Queued to the application object, which lives on the user-interface
// thread; dropped when there is no application (any more).
void Post(std::function<void()> call) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

}  // namespace

bool OnUiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

MessageHandler HandedToUiThread(MessageHandler show) {
  return [show = std::move(show)](const std::string& text) {
    if (OnUiThread()) {
      show(text);
    } else {
      Post([show, text] { show(text); });
    }
  };
}

Hook HandedToUiThread(Hook step) {
  return [step = std::move(step)] {
    if (OnUiThread()) {
      step();
    } else {
      Post(step);
    }
  };
}

Hook OnlyOnUiThread(Hook pump) {
  return [pump = std::move(pump)] {
    if (OnUiThread()) pump();
  };
}

}  // namespace tavro
