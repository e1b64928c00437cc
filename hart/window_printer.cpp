#include "hart/window_printer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <cstdio>

#include "widgets/main_window_handles.h"

namespace tavro {

HartPrinter WindowPrinter() {
  return {[](const std::string& line) {
            const QString text = QString::fromStdString(line);
            QCoreApplication* app = QCoreApplication::instance();
            // The log box is a widget: an exchange on another thread hands
            // its lines over, in order, without waiting.
            if (app != nullptr && QThread::currentThread() != app->thread()) {
              QMetaObject::invokeMethod(app, [text] { LogLine(text); }, Qt::QueuedConnection);
            } else {
              LogLine(text);
            }
          },
          [](const std::string& text) {
            std::fputs(text.c_str(), stdout);
            std::fflush(stdout);
          }};
}

}  // namespace tavro
