#include "widgets/accessible_controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "link/wait.h"
#include "widgets/bar_gauge.h"

namespace tavro {
namespace {

// Dynamic properties: what a caption stands for, and whether a tab is the
// page shown. Read whenever asked, so an interface made before the caption
// was marked (Qt makes one at the first event about the widget) still
// tells the truth.
const char* const kRoleProperty = "tavroSkinRole";
const char* const kSelectedProperty = "tavroTabSelected";

// How soon a press that came in the middle of an exchange looks again.
constexpr int kHeldPressRetryMs = 5;

int RoleOf(const QWidget* widget) {
  const QVariant v = widget->property(kRoleProperty);
  return v.isValid() ? v.toInt() : -1;
}

// Whether a modal window (a message box) holds the input that would reach
// `widget`.
bool BlockedByModal(const QWidget* widget) {
  const QWidget* modal = QApplication::activeModalWidget();
  return modal != nullptr && modal != widget->window() && !modal->isAncestorOf(widget);
}

// A press from the accessibility bus arrives as the bus's message, which
// runs even inside an exchange's quiet pump or a message box's loop, and
// its sender waits for the answer. It is done afterwards, as the operator's
// click would be: not in the middle of an exchange, never inside the
// message's handling (a click may run an operation for minutes), and not
// at all while a message box holds the window's input.
void PressLater(ClickableLabel* caption) {
  QPointer<ClickableLabel> target = caption;
  QTimer::singleShot(0, caption, [target] {
    if (!target || BlockedByModal(target)) return;
    if (LineWaitInProgress()) {
      QTimer::singleShot(kHeldPressRetryMs, target, [target] {
        if (target) PressLater(target);
      });
      return;
    }
    target->click();
  });
}

class SkinLabelAccessible : public QAccessibleWidget {
 public:
  explicit SkinLabelAccessible(ClickableLabel* label) : QAccessibleWidget(label) {}

  QAccessible::Role role() const override {
    switch (RoleOf(widget())) {
      case static_cast<int>(SkinRole::kButton): return QAccessible::Button;
      case static_cast<int>(SkinRole::kPageTab): return QAccessible::PageTab;
      default: return label()->pixmap().isNull() ? QAccessible::StaticText : QAccessible::Graphic;
    }
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString name = widget()->accessibleName();
      return name.isEmpty() ? label()->text() : name;
    }
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (RoleOf(widget()) == static_cast<int>(SkinRole::kPageTab)) {
      s.selectable = true;
      s.selected = widget()->property(kSelectedProperty).toBool();
    }
    return s;
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (pressable()) names.prepend(pressAction());
    return names;
  }

  void doAction(const QString& name) override {
    if (name == pressAction() && pressable()) {
      PressLater(label());
      return;
    }
    QAccessibleWidget::doAction(name);
  }

  QStringList keyBindingsForAction(const QString& name) const override {
    if (name == pressAction() && pressable()) return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(name);
  }

 private:
  ClickableLabel* label() const { return static_cast<ClickableLabel*>(widget()); }
  bool pressable() const { return RoleOf(widget()) >= 0 && widget()->isEnabled(); }
};

class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit GaugeAccessible(BarGauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return QStringLiteral("%1%").arg(gauge()->progress());
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    return s;
  }

  QVariant currentValue() const override { return gauge()->progress(); }
  void setCurrentValue(const QVariant&) override {}  // it shows a reading
  QVariant maximumValue() const override { return 100; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  BarGauge* gauge() const { return static_cast<BarGauge*>(widget()); }
};

// The chart view is a scroll area: Qt's own interface lists only its
// viewport and scroll bars, which leaves out the fields placed on it.
class ChartViewAccessible : public QAccessibleWidget {
 public:
  explicit ChartViewAccessible(QWidget* view) : QAccessibleWidget(view, QAccessible::Chart) {}
};

QAccessibleInterface* SkinFactory(const QString& className, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  if (className == QLatin1String("tavro::ClickableLabel")) {
    return new SkinLabelAccessible(static_cast<ClickableLabel*>(object));
  }
  if (className == QLatin1String("tavro::BarGauge")) {
    return new GaugeAccessible(static_cast<BarGauge*>(object));
  }
  if (className == QLatin1String("QChartView")) {
    return new ChartViewAccessible(static_cast<QWidget*>(object));
  }
  return nullptr;
}

// The skin's focus mark: a dashed line just inside the control, in its text
// colour, while the control has the focus. A focus frame to Qt as well,
// so the accessibility tree leaves it out.
class SkinFocusFrame : public QFocusFrame {
 public:
  SkinFocusFrame(QWidget* control, QPalette::ColorRole colour, int inset)
      : QFocusFrame(control), colour_(colour), inset_(inset) {
    setAttribute(Qt::WA_NoSystemBackground);
    setObjectName(QStringLiteral("skin_focus_frame"));
    hide();
    control->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    QWidget* control = parentWidget();
    if (watched != control) return false;
    switch (event->type()) {
      case QEvent::FocusIn:
      case QEvent::FocusOut:
      case QEvent::Resize:
        setGeometry(control->rect());
        setVisible(control->hasFocus());
        raise();
        break;
      default:
        break;
    }
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QPen(parentWidget()->palette().color(colour_), 1, Qt::DashLine));
    painter.drawRect(rect().adjusted(inset_, inset_, -inset_ - 1, -inset_ - 1));
  }

 private:
  QPalette::ColorRole colour_;
  int inset_;
};

// Space and Enter press a focused skinned button, as a click does.
class SkinButtonKeys : public QObject {
 public:
  explicit SkinButtonKeys(ClickableLabel* caption) : QObject(caption), caption_(caption) {
    caption->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != caption_ || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool activates =
        key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!activates || key->modifiers() != Qt::NoModifier) return false;
    if (!key->isAutoRepeat()) caption_->click();
    return true;
  }

 private:
  ClickableLabel* caption_;
};

}  // namespace

void MakeSkinButton(ClickableLabel* caption, SkinRole role) {
  caption->setProperty(kRoleProperty, static_cast<int>(role));
  // Tab, not a click: a click on a button leaves the focus in the field
  // being edited, as it always did.
  caption->setFocusPolicy(Qt::TabFocus);
  new SkinButtonKeys(caption);
  new SkinFocusFrame(caption, QPalette::WindowText, 3);
}

void SetSkinTabSelected(ClickableLabel* caption, bool selected) {
  if (caption->property(kSelectedProperty).toBool() == selected) return;
  caption->setProperty(kSelectedProperty, selected);
  QAccessible::State changed;
  changed.selected = true;
  QAccessibleStateChangeEvent event(caption, changed);
  QAccessible::updateAccessibility(&event);
}

void InstallSkinAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(SkinFactory);
}

void MarkFocus(QWidget* control) { new SkinFocusFrame(control, QPalette::Text, 0); }

void NameByLabel(QWidget* control, QLabel* label, const QString& name, const QString& description) {
  if (label != nullptr && !label->text().isEmpty()) label->setBuddy(control);
  control->setAccessibleName(name);
  if (!description.isEmpty()) control->setAccessibleDescription(description);
  // The focus lands in a combo box's edit: it is read by the same name.
  if (auto* combo = qobject_cast<QComboBox*>(control); combo != nullptr && combo->lineEdit() != nullptr) {
    combo->lineEdit()->setAccessibleName(name);
  }
}

}  // namespace tavro
