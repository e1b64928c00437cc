#include "app/main_window/tform1.h"

#include <QChart>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <stdexcept>

#include "app/access/tform3.h"
#include "app/datasets/datasets_window.h"
#include "app/dispatch/operation_gate.h"
#include "app/dispatch/operations.h"
#include "app/main_window/echo_chart.h"
#include "app/main_window/key_handlers.h"
#include "app/main_window/layout_visibility.h"
#include "app/main_window/numbered_controls.h"
#include "app/main_window/parameter_page.h"
#include "app/main_window/reading_order.h"
#include "app/main_window/records_badge.h"
#include "app/records/records_window.h"
#include "app/settings/window_settings.h"
#include "app/shell/shell_state.h"
#include "datasets/model/recipe.h"
#include "records/recorder/records_state.h"
#include "records/store/local_store.h"
#include "widgets/file_places.h"
#include "widgets/skin.h"
#include "link/fast_mode.h"
#include "link/shutdown.h"
#include "link/wait.h"
#include "app/shell/error_guard.h"
#include "widgets/accessible_controls.h"
#include "widgets/fonts.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

constexpr int kPageTop = 140;
constexpr int kPageLeft = 16;
constexpr int kPageBodyWidth = 715;
constexpr int kPageBodyHeightReserve = 200;

void RunTimer(const TimerOperation& tick, QTimer& timer) {
  RunGuarded([&] {
    if (tick) tick(timer);
  });
}

void RunStripOperation(const Operation Operations::*which, int control) {
  RunGuarded([which, control] {
    OperationGate& gate = operationGate();
    if (!gate.Admits(control)) return;
    const OperationGate::Scope running(gate, control);
    const Operation& op = operations().*which;
    if (op) op();
  });
}

// How soon a tick held back by an exchange looks again.
constexpr int kHeldTickRetryMs = 5;

// Widgets created under a window that is already on screen stay hidden
// until shown; those not hidden on purpose are shown here.
void ShowNewChildren(QWidget* parent) {
  for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow() || child->testAttribute(Qt::WA_WState_ExplicitShowHide)) continue;
    child->show();
  }
}

}  // namespace

TForm1::TForm1() {
  // Before anything is built: Qt makes a control's interface at the first
  // event about it.
  InstallSkinAccessibility();
  setWindowTitle(QStringLiteral("TAVRO"));
  setFixedSize(kWidth, kHeight);
  setFont(SkinFont(QStringLiteral("Tahoma"), 8));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(240, 240, 240));  // button face
  setPalette(palette);

  // Their intervals are timings of the operations: no 5 % coarse slack.
  for (QTimer* timer : {&Timer1, &Timer2, &Timer3, &Timer4, &Timer5}) {
    timer->setTimerType(Qt::PreciseTimer);
  }
  Timer1.setInterval(500);
  Timer2.setInterval(500);
  Timer3.setInterval(1000);
  Timer4.setInterval(1000);
  Timer5.setInterval(1000);
  connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(&Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
  connect(&Timer4, &QTimer::timeout, this, [this] { Timer4Timer(); });
  connect(&Timer5, &QTimer::timeout, this, [this] { Timer5Timer(); });
  // The records open beside the window, which keeps its own layout.
  auto* records = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+R")), this);
  connect(records, &QShortcut::activated, this, [this] { RunGuarded([this] { OpenRecordsWindow(); }); });
  auto* datasets = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+D")), this);
  connect(datasets, &QShortcut::activated, this, [this] { RunGuarded([this] { OpenDatasetsWindow(); }); });
}

TForm1::~TForm1() {
  datasetsWindow_.reset();
  recordsWindow_.reset();
  RunGuarded([this] { FormDestroy(); });
}

RecordsWindow* TForm1::OpenRecordsWindow() {
  if (!recordsWindow_) {
    QString path = RecordsDatabasePath();
    if (path.isEmpty()) path = dataDir() + QString::fromLatin1(kRecordsFileName);
    recordsWindow_ = std::make_unique<RecordsWindow>(path);
  } else {
    recordsWindow_->Find();
  }
  recordsWindow_->show();
  recordsWindow_->raise();
  recordsWindow_->activateWindow();
  return recordsWindow_.get();
}

DatasetsWindow* TForm1::OpenDatasetsWindow() {
  if (!datasetsWindow_) {
    datasetsWindow_ = std::make_unique<DatasetsWindow>(settingsDir() + QString::fromLatin1(kRecipeFolderName));
  } else {
    datasetsWindow_->RefreshRecipes();
  }
  datasetsWindow_->show();
  datasetsWindow_->raise();
  datasetsWindow_->activateWindow();
  return datasetsWindow_.get();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // "Exit" has begun the exit already; any other close (the window manager,
  // a quit signal) begins it here, so a loop on the stack below stops too.
  RunGuarded([] {
    if (const Operation& begin = operations().begin_exit) begin();
  });
  RequestShutdown();
  for (QTimer* timer : {&Timer1, &Timer2, &Timer3, &Timer4, &Timer5}) timer->stop();
  event->accept();
  // The main window closing ends the program even when other windows are
  // still up (the splash, a message box); queued, since a close may come
  // from inside the application's own quit.
  QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                            Qt::QueuedConnection);
}

void TForm1::Timer1Timer() { RunTick(&Operations::timer1_tick, Timer1, 19); }
void TForm1::Timer2Timer() { RunTick(&Operations::timer2_tick, Timer2, 13); }
void TForm1::Timer4Timer() { RunTick(&Operations::timer4_tick, Timer4, 3); }
void TForm1::Timer5Timer() { RunTick(&Operations::timer5_tick, Timer5, 20); }

// A tick that comes in the middle of an exchange (a read waiting for its
// reply's silence, a plain sleep between two commands) waits for its end:
// its operation would put frames on a line between a request and its
// reply. A timer switched off meanwhile drops its held tick. The tick runs
// as an operation of the button that started its timer.
void TForm1::RunTick(const TimerOperation Operations::*which, QTimer& timer, int owner) {
  bool& held = heldTicks_[&timer];
  if (held) return;  // the held tick goes first
  if (LineWaitInProgress()) {
    held = true;
    QTimer::singleShot(kHeldTickRetryMs, this, [this, which, &timer, owner] {
      heldTicks_[&timer] = false;
      if (timer.isActive()) RunTick(which, timer, owner);
    });
    return;
  }
  const OperationGate::Scope running(operationGate(), owner);
  RunTimer(operations().*which, timer);
}

void TForm1::OpenAccessDialog() {
  if (accessDialog_ == nullptr) return;
  hide();
  accessDialog_->show();
}

void TForm1::BuildTitleStrip() {
  build_->title_bar = std::make_unique<vx_background>(this);
  vx_background& strip = *build_->title_bar;
  MainWindowHandles& window = mainWindow();
  window.id_field = strip.edit;
  window.baud_box = strip.combos[0];
  window.port_box = strip.combos[1];
  window.progress_bar = strip.progress_bar;
  window.strip_buttons = strip.button_captions;

  connect(strip.button_captions[kHartButton], &ClickableLabel::clicked, this,
          [] { RunStripOperation(&Operations::hart_link, kStripHart); });
  connect(strip.button_captions[kModbusButton], &ClickableLabel::clicked, this,
          [] { RunStripOperation(&Operations::modbus_link, kStripModbus); });
  connect(strip.button_captions[kSyncButton], &ClickableLabel::clicked, this,
          [] { RunStripOperation(&Operations::sync, kStripSync); });
  // The picture of "Exit" as well as its caption: closing the window any
  // other way would skip what ExitProgram stops first.
  strip.replaceExitHandler([] { RunStripOperation(&Operations::exit_program, kStripExit); });

  strip.edit->installEventFilter(new IdFieldGestureFilter(this, [this] { OpenAccessDialog(); }));

  // The operator sees that replies end at their frames, not at the line's
  // silence: timings differ from the design's.
  if (FastMode()) {
    auto* badge = new QLabel(QStringLiteral("FAST MODE"), this);
    badge->setObjectName(QStringLiteral("fast_mode_badge"));
    badge->setToolTip(QStringLiteral("Fast mode: each reply ends as soon as it is complete, not after the line's silence"));
    badge->setStyleSheet(QStringLiteral("color: rgb(255, 170, 60); font-weight: bold;"));
    badge->setGeometry(20, 14, 140, 18);
    badge->raise();
    build_->fast_mode_badge = badge;
  }
  build_->records_badge = new RecordsBadge(this);
  // Several benches may share a computer or a disk image: the station's
  // own name says which one this is, and every run carries it.
  auto* station = new QLabel(StationBadgeText(), this);
  station->setObjectName(QStringLiteral("station_badge"));
  station->setStyleSheet(QStringLiteral("color: rgb(160, 200, 230);"));
  station->setGeometry(170, 14, 220, 18);
  station->raise();
}

void TForm1::FormCreate() {
  if (build_) throw std::logic_error("FormCreate on a window that is already built");
  build_ = std::make_unique<WindowBuild>();
  WindowBuild& build = *build_;
  const bool engineering = shellState().engineering_mode;
  MainWindowHandles& window = mainWindow();

  BuildTitleStrip();

  build.main_page = std::make_unique<vx_page>(this, kPageTop, kPageLeft,
                                              height() - kPageBodyHeightReserve, kPageBodyWidth);

  BuildPictures(build);
  BuildGauges(build);
  window.gauges = build.gauges;
  BuildGroupBoxes(build);

  BuildEchoChart(build);
  window.echo_chart = build.echo_chart;
  window.echo_series = build.echo_series;
  window.echo_marks = build.echo_marks;
  window.echo_overlays = build.echo_overlays;

  BuildCaptions(build);

  ControlHandlers handlers;
  handlers.fieldKeyFilter = new FieldKeyFilter(this);
  handlers.fieldChanged = [](int field) { RunGuarded([field] { DispatchFieldChange(field); }); };
  handlers.choicePicked = [](int choice) {
    RunGuarded([choice] { DispatchChoiceChange(choice); });
  };
  handlers.buttonClicked = [this](int button) {
    RunGuarded([this, button] { DispatchButton(button, Timers()); });
  };
  BuildFields(build, engineering, handlers);
  SetDefaultTexts(build);
  BuildChoices(build, engineering, handlers);
  BuildCommandButtons(build, handlers);
  BuildLogBox(build);

  build.settings = std::make_unique<vx_ini>(SettingsFilePath(), SettingsDefaultsFilePath());
  if (build.settings->FileExists()) LoadWindowSettings(*build.settings);

  SetStartValues(build);

  if (operations().reset_link_state) operations().reset_link_state();
  if (operations().show_procedure_state) operations().show_procedure_state();

  ApplyLayoutVisibility(build, engineering);
  OrderTabsByReading(this);
  if (isVisible()) ShowNewChildren(this);
}

void TForm1::FormDestroy() {
  if (!build_) return;
  // Only a build that reached its settings has every control to save.
  if (build_->settings) SaveWindowSettings(*build_->settings);
  mainWindow() = MainWindowHandles{};
  const QObjectList built = children();
  std::vector<QPointer<QObject>> doomed(built.begin(), built.end());
  for (const QPointer<QObject>& object : doomed) delete object.data();
  build_.reset();
}

}  // namespace tavro
