/*
 * Builds the Tab order from the window's geometry. Each parent's direct children are grouped into
 * rows by their tops and sorted left to right within a row. The tree is then walked depth first.
 * Controls that take Tab are chained in that order. Parts inside whole controls are not entered.
 */
#include "app/main_window/reading_order.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <algorithm>

namespace tavro {
namespace {

// Tops this close stand in one row: a field's box sits a few pixels below
// the top of the button beside it.
constexpr int kRowTolerance = 8;

bool TakesTab(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) != 0; }

// A control whose own children are its parts, not controls of the page.
bool IsWhole(const QWidget* w) {
  // Combo boxes, line edits and scroll areas count as single controls. A graphics view is still
  // entered, so the controls placed on it are reached.
  if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w)) return true;
  return qobject_cast<const QAbstractScrollArea*>(w) != nullptr &&
         qobject_cast<const QGraphicsView*>(w) == nullptr;
}

std::vector<QWidget*> ChildrenInReadingOrder(const QWidget* parent) {
  std::vector<QWidget*> children;
  for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Child windows, such as dialogs parented here, are left out of the page's order.
    if (!child->isWindow()) children.push_back(child);
  }
  std::stable_sort(children.begin(), children.end(),
                   [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
  std::vector<QWidget*> ordered;
  for (size_t first = 0; first < children.size();) {
    size_t end = first + 1;
    while (end < children.size() && children[end]->y() - children[first]->y() <= kRowTolerance) ++end;
    std::stable_sort(children.begin() + static_cast<std::ptrdiff_t>(first),
                     children.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    ordered.insert(ordered.end(), children.begin() + static_cast<std::ptrdiff_t>(first),
                   children.begin() + static_cast<std::ptrdiff_t>(end));
    first = end;
  }
  return ordered;
}

void Collect(const QWidget* parent, std::vector<QWidget*>& out) {
  for (QWidget* child : ChildrenInReadingOrder(parent)) {
    if (TakesTab(child)) out.push_back(child);
    // A control that takes Tab comes before the controls inside it.
    if (!IsWhole(child)) Collect(child, out);
  }
}

}  // namespace

std::vector<QWidget*> ReadingOrder(QWidget* window) {
  std::vector<QWidget*> order;
  Collect(window, order);
  return order;
}

void OrderTabsByReading(QWidget* window) {
  const std::vector<QWidget*> order = ReadingOrder(window);
  // Each control is linked to the next; with fewer than two controls nothing changes.
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace tavro
