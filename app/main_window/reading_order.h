#pragma once
// The keyboard's path through the window: Tab goes through the controls in
// the order they are read, top to bottom and left to right, a group (a
// group box, the chart) read whole where it stands.
#include <QWidget>
#include <vector>

namespace tavro {

// The controls under `window` that Tab reaches, in reading order (hidden
// ones included: Tab passes over them while they are hidden).
std::vector<QWidget*> ReadingOrder(QWidget* window);

// Sets the window's tab order to ReadingOrder.
void OrderTabsByReading(QWidget* window);

}  // namespace tavro
