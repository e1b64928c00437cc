/*
 * Queues display work on the application object, so it runs on the user-interface thread. The
 * readings are copied into a shared pointer, so the caller's copy may change or disappear before
 * the lambda runs.
 */
#include "connection/display/display_handover.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <memory>

#include "connection/display/display_refresh.h"
#include "widgets/main_window_handles.h"

namespace tavro {

void PostDisplayRefresh(const LiveReadings& readings, DisplayHalves halves) {
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application object there is no event loop to run the refresh, so the work is
  // dropped.
  if (app == nullptr) return;
  auto copy = std::make_shared<const LiveReadings>(readings);
  QMetaObject::invokeMethod(
      app,
      [copy, halves] {
        ShowLiveHalf(*copy);
        if (halves == DisplayHalves::kLiveAndParameters) ShowParameterHalf(*copy);
      },
      Qt::QueuedConnection);
}

void PostProgressStep() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  QMetaObject::invokeMethod(app, [] { StepProgressBar(); }, Qt::QueuedConnection);
}

}  // namespace tavro
