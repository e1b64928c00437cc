/*
 * A dialog asking for an access code, with a masked entry field and OK and Cancel buttons over a
 * background picture that drags the window. A code accepted for the internet status read from the
 * settings file turns on engineering mode and rebuilds the main window by destroying and
 * recreating its forms. After any check the field is emptied and the dialog closes, and closing
 * shows the main window again. Clicks, Enter and the close handler all run through RunGuarded, so
 * an error thrown in them is shown without leaving the dialog half done.
 */
#include "app/access/tform3.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QProxyStyle>

#include "app/main_window/tform1.h"
#include "app/rules/access_codes.h"
#include "app/settings/window_settings.h"
#include "app/shell/desktop.h"
#include "app/shell/shell_state.h"
#include "widgets/skin.h"
#include "app/shell/picture_window.h"
#include "app/shell/error_guard.h"
#include "widgets/window_shape.h"

namespace tavro {
namespace {

// Every typed character of the code shows as "*".
class AsteriskStyle : public QProxyStyle {
 public:
  // A mask delay of 0 keeps the last typed character from showing, even briefly, before it turns
  // into an asterisk.
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == QStyle::SH_LineEdit_PasswordCharacter) return '*';
    if (hint == QStyle::SH_LineEdit_PasswordMaskDelay) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

class EnterKeyFilter : public QObject {
 public:
  EnterKeyFilter(QObject* parent, std::function<void()> onEnter)
      : QObject(parent), onEnter_(std::move(onEnter)) {}

 protected:
  // Only Return and Enter key presses are taken; returning true keeps them from the line edit, and
  // every other event passes on.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    RunGuarded(onEnter_);
    return true;
  }

 private:
  std::function<void()> onEnter_;
};

}  // namespace

TForm3::TForm3(TForm1& mainWindow) : mainWindow_(mainWindow) {
  setWindowTitle(QStringLiteral("TAVRO"));
  setFont(mainWindow.font());
  Image1 = DressAsPicture(this, QStringLiteral("style/access_dialog.bmp"));
  connect(Image1, &ClickableLabel::pressed, this, [this] { Image1MouseDown(); });
  CenterOnDesktop(this);
  FormCreate();
}

TForm3::~TForm3() = default;

void TForm3::FormCreate() {
  // The unit label is made see-through so the background picture shows behind it.
  code_field = std::make_unique<vx_edit>(this, 75, 33, 230, 0, QString(), QString(),
                                         QStringLiteral(" "));
  code_field->unit_label->setAttribute(Qt::WA_TranslucentBackground);
  code_field->unit_label->setAutoFillBackground(false);
  QLineEdit* edit = code_field->edit;
  edit->setEchoMode(QLineEdit::Password);
  // QWidget::setStyle does not take ownership of the style, so it is parented to the dialog and
  // deleted with it.
  auto* style = new AsteriskStyle;
  style->setParent(this);
  edit->setStyle(style);
  // The filter is parented to the dialog and lives as long as it.
  edit->installEventFilter(new EnterKeyFilter(this, [this] { password_keyPress(); }));

  ok_button = std::make_unique<vx_ellipse_button>(this, 120, 33, 95, QStringLiteral("OK"), 0);
  cancel_button =
      std::make_unique<vx_ellipse_button>(this, 120, 168, 95, QStringLiteral("Cancel"), 0);
  connect(ok_button->caption, &ClickableLabel::clicked, this,
          [this] { RunGuarded([this] { password(); }); });
  connect(cancel_button->caption, &ClickableLabel::clicked, this,
          [this] { RunGuarded([this] { close(); }); });
}

void TForm3::password() {
  // OK on an empty field does nothing, whereas Enter checks even an empty code.
  if (code_field->text().isEmpty()) return;
  CheckCodeAndClose();
}

void TForm3::password_keyPress() { CheckCodeAndClose(); }

void TForm3::CheckCodeAndClose() {
  // Settings are read again at each check, so a changed internet status counts at once.
  const vx_ini settings(SettingsFilePath(), SettingsDefaultsFilePath());
  if (IsAccessCodeAccepted(code_field->text(), InternetStatus(settings))) {
    // Set before the rebuild, so it is already in effect when FormCreate runs.
    shellState().engineering_mode = true;
    // A rebuild that fails (a skin bitmap missing) shows its error; the
    // dialog still closes and the window shows what was built.
    RunGuarded([this] {
      mainWindow_.FormDestroy();
      mainWindow_.FormCreate();
    });
  }
  // The field is emptied whether or not the code was accepted.
  code_field->setText(QString());
  close();
}

void TForm3::close() { QWidget::close(); }

void TForm3::closeEvent(QCloseEvent* event) {
  // The event is accepted even when FormClose throws, so the dialog always closes.
  RunGuarded([this] { FormClose(); });
  event->accept();
}

void TForm3::FormClose() { mainWindow_.show(); }

void TForm3::Image1MouseDown() { StartWindowDrag(this); }

}  // namespace tavro
