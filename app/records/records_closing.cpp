/*
 * Builds the progress callback for the close of the records. Its timer and its lazily made label
 * live in a State shared by every copy of the lambda, so the window lasts as long as the callback
 * does.
 */
#include "app/records/records_closing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <memory>

namespace tavro {
namespace {

// A close that ends within this shows nothing.
constexpr qint64 kQuietMs = 400;

}  // namespace

std::function<void(size_t left)> RecordsClosingProgress() {
  struct State {
    QElapsedTimer since;
    std::unique_ptr<QLabel> window;
  };
  auto state = std::make_shared<State>();
  state->since.start();
  return [state](size_t left) {
    // Nothing is shown without a Qt application or in the first 400 ms, so a quick close never
    // opens the window.
    if (QApplication::instance() == nullptr || state->since.elapsed() < kQuietMs) return;
    if (!state->window) {
      state->window = std::make_unique<QLabel>();
      state->window->setWindowTitle(QStringLiteral("TAVRO"));
      state->window->setMargin(16);
      state->window->setMinimumWidth(360);
      state->window->show();
    }
    state->window->setText(QStringLiteral("Recording the last runs: %1 steps left").arg(left));
    // processEvents lets the label appear and repaint while the caller holds the event loop.
    QApplication::processEvents();
  };
}

}  // namespace tavro
