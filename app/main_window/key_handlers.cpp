#include "app/main_window/key_handlers.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include "app/dispatch/dispatcher.h"
#include "app/rules/key_filter.h"
#include "app/shell/error_guard.h"
#include "widgets/main_window_handles.h"
#include "widgets/tag.h"

namespace tavro {
namespace {

bool MoveToFieldEmpty() {
  const vx_edit* moveTo = mainWindow().param_fields[kMoveToField];
  return moveTo == nullptr || moveTo->text().isEmpty();
}

// Inserts what the field would take of `text`, as a paste does.
void PasteFiltered(QLineEdit* edit, const QString& text) {
  if (edit->isReadOnly()) return;
  edit->insert(FilterFieldText(Tag(edit), text, MoveToFieldEmpty()));
}

// The standard menu's "Paste": named "edit-paste" by newer Qt versions,
// known by its text in older ones.
QAction* PasteAction(const QMenu* menu) {
  const QString text = QCoreApplication::translate("QLineEdit", "&Paste");
  for (QAction* action : menu->actions()) {
    if (action->objectName() == QLatin1String("edit-paste") || action->text().startsWith(text)) {
      return action;
    }
  }
  return nullptr;
}

bool PasteEvent(QLineEdit* edit, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) return false;
      PasteFiltered(edit, QGuiApplication::clipboard()->text());
      return true;
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Where the platform has a selection, the middle button pastes it.
      if (mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection() ||
          !edit->rect().contains(mouse->position().toPoint())) {
        return false;
      }
      edit->deselect();
      PasteFiltered(edit, QGuiApplication::clipboard()->text(QClipboard::Selection));
      return true;
    }
    case QEvent::ContextMenu: {
      // The standard menu, shown as the edit shows it, with its "Paste"
      // going through the rule.
      QMenu* menu = edit->createStandardContextMenu();
      if (QAction* paste = PasteAction(menu)) {
        paste->disconnect();
        QObject::connect(paste, &QAction::triggered, edit, [edit] {
          PasteFiltered(edit, QGuiApplication::clipboard()->text());
        });
      }
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      // A drop the rule would change is refused whole.
      const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData();
      if (data == nullptr || !data->hasText()) return false;
      const QString text = data->text();
      if (FilterFieldText(Tag(edit), text, MoveToFieldEmpty()) == text) return false;
      event->ignore();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

bool FieldKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
    bool pasted = false;
    RunGuarded([&] { pasted = PasteEvent(edit, event); });
    if (pasted) return true;
  }
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  bool swallow = false;
  RunGuarded([&] {
    switch (FilterFieldKey(Tag(watched), key->key(), key->text(), MoveToFieldEmpty())) {
      case KeyVerdict::kPass: break;
      case KeyVerdict::kSwallow: swallow = true; break;
      case KeyVerdict::kMoveTo: StartMoveTo(); break;
    }
  });
  return swallow;
}

IdFieldGestureFilter::IdFieldGestureFilter(QObject* parent, std::function<void()> openAccessDialog)
    : QObject(parent), openAccessDialog_(std::move(openAccessDialog)) {}

bool IdFieldGestureFilter::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QComboBox* port = mainWindow().port_box;
    if (gesture_.KeyDown(key->key(), port != nullptr ? port->currentText() : QString())) {
      RunGuarded(openAccessDialog_);
    }
    // Ctrl+K would cut the rest of the line in Qt's edit box; in the ID field
    // it is only the gesture.
    return key->key() == Qt::Key_K && (key->modifiers() & Qt::ControlModifier);
  } else if (event->type() == QEvent::KeyRelease) {
    // Auto-repeat sends releases while the key is still held.
    if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) gesture_.KeyUp();
  }
  return false;
}

}  // namespace tavro
