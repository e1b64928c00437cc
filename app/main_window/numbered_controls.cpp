/*
 * Creates the window's numbered controls (parameter fields, parameter choices, command buttons)
 * and the log box, each from its table row. Every control carries its index as its Tag and reports
 * events through the ControlHandlers by that index. Each is recorded twice: WindowBuild owns it,
 * and mainWindow() holds a plain pointer to it. SetDefaultTexts needs BuildFields first.
 * SetStartValues runs after the saved settings are loaded, so a start value replaces whatever the
 * settings put in that field.
 */
#include "app/main_window/numbered_controls.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "app/tables/button_texts.h"
#include "app/tables/caption_texts.h"
#include "app/tables/choice_texts.h"
#include "app/tables/field_texts.h"
#include "widgets/main_window_handles.h"
#include "widgets/tag.h"

namespace tavro {
namespace {

// The name a field is read by: its own label, or for a field without one
// the row's label with the column's heading (the second output's column,
// the ADC values beside their positions).
QString FieldName(int k) {
  // A field with its own label is named by that label alone; the column cases below apply only
  // when the label text is empty.
  const QString own = Text(param_labels[static_cast<size_t>(k)]);
  if (!own.isEmpty()) return own;
  auto inColumn = [](int labelled, size_t heading) {
    return QStringLiteral("%1 (%2)").arg(Text(param_labels[static_cast<size_t>(labelled)]),
                                         Text(caption_texts[heading].text));
  };
  // Worked case: field 12 has no label, so it reads as field 3's label followed by caption 9's
  // text in brackets. Field 23 likewise reads as field 19's label with caption 11's text.
  if (k >= 9 && k <= 17) return inColumn(k - 9, 9);     // "Output2"
  if (k >= 22 && k <= 25) return inColumn(k - 4, 11);   // "Value"
  if (k == 59) return QStringLiteral("Table Slot");     // the calibration table's slot
  // Any other unlabelled field is named by its number, for example "Field 40".
  return QStringLiteral("Field %1").arg(k);
}

}  // namespace

void BuildFields(WindowBuild& build, bool engineering, const ControlHandlers& handlers) {
  MainWindowHandles& window = mainWindow();
  for (int k = 0; k < kParamFieldCount; ++k) {
    const Placement at = FieldPlacement(k, engineering);
    auto field = std::make_unique<vx_edit>(build.HostWidget(at.host), at.top, at.left, at.width,
                                           at.gap, Text(param_labels[k]), QString(),
                                           Text(param_units[k]));
    QLineEdit* edit = field->edit;
    SetTag(edit, k);
    edit->setAccessibleName(FieldName(k));
    edit->installEventFilter(handlers.fieldKeyFilter);
    // textChanged, unlike textEdited, also fires for text the program sets. SetDefaultTexts and
    // SetStartValues therefore pass through fieldChanged too. The lambda copies k and the handler,
    // so it does not depend on the loop or the handlers struct living on.
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [k, changed = handlers.fieldChanged] { changed(k); });
    // The plain pointer is taken before the unique_ptr is moved into the build, which stays the
    // owner.
    window.param_fields[static_cast<size_t>(k)] = field.get();
    build.param_fields[static_cast<size_t>(k)] = std::move(field);
  }
}

void SetDefaultTexts(const WindowBuild& build) {
  for (const FieldDefault& entry : field_defaults) {
    build.param_fields[static_cast<size_t>(entry.field)]->setText(Text(entry.text));
  }
}

void BuildChoices(WindowBuild& build, bool engineering, const ControlHandlers& handlers) {
  MainWindowHandles& window = mainWindow();
  for (int k = 0; k < kParamChoiceCount; ++k) {
    const Placement at = ChoicePlacement(k, engineering);
    auto choice = std::make_unique<vx_combobox>(build.HostWidget(at.host), at.top, at.left,
                                                at.width, at.gap, Text(choice_labels[k]),
                                                QString());
    QComboBox* combo = choice->combo;
    SetTag(combo, k);
    // `activated` comes only from the operator's pick, never from a
    // selection the program sets.
    QObject::connect(combo, &QComboBox::activated, combo,
                     [k, picked = handlers.choicePicked] { picked(k); });
    window.param_choices[static_cast<size_t>(k)] = choice.get();
    build.param_choices[static_cast<size_t>(k)] = std::move(choice);
  }
  // Items are filled in only after every box is built and connected, each box in its own pass.
  for (int k = 0; k < kParamChoiceCount; ++k) {
    QComboBox* combo = build.param_choices[static_cast<size_t>(k)]->combo;
    combo->addItems(ChoiceItems(k));
    // Index -1 leaves the box with no selection, so it shows blank until a pick or a settings
    // load. Setting the index emits no activated, so choicePicked stays quiet.
    combo->setCurrentIndex(-1);
  }
  // Only the listed boxes start on their first item; every other box stays blank.
  for (int k : kChoicesStartingOnFirstItem) {
    build.param_choices[static_cast<size_t>(k)]->combo->setCurrentIndex(0);
  }
}

void BuildCommandButtons(WindowBuild& build, const ControlHandlers& handlers) {
  MainWindowHandles& window = mainWindow();
  for (int k = 0; k < kCommandButtonCount; ++k) {
    const ButtonPlacement at = CommandButtonPlacement(k);
    auto button = std::make_unique<vx_ellipse_button>(build.HostWidget(at.host), at.top, at.left,
                                                      at.width, Text(button_captions[k]), 0);
    ClickableLabel* caption = button->caption;
    SetTag(caption, k);
    // The click is taken from the caption label, not from the ellipse picture.
    QObject::connect(caption, &ClickableLabel::clicked, caption,
                     [k, clicked = handlers.buttonClicked] { clicked(k); });
    window.command_buttons[static_cast<size_t>(k)] = button.get();
    build.command_buttons[static_cast<size_t>(k)] = std::move(button);
  }
  // The listed buttons are disabled through their captions, so those captions emit no clicks.
  for (int k : kButtonsStartingDisabled) {
    build.command_buttons[static_cast<size_t>(k)]->caption->setEnabled(false);
  }
}

void BuildLogBox(WindowBuild& build) {
  build.log_box = std::make_unique<vx_richedit>(build.HostWidget(Host::kBody1), 420, 5, 140, 695);
  QPlainTextEdit* box = build.log_box->text_box;
  // After every change the cursor moves to the end and the view scrolls to it, keeping the newest
  // log line in sight.
  QObject::connect(box, &QPlainTextEdit::textChanged, box, [box] {
    box->moveCursor(QTextCursor::End);
    box->ensureCursorVisible();
  });
  mainWindow().log_box = build.log_box.get();
}

void SetStartValues(const WindowBuild& build) {
  // Runs after LoadWindowSettings in FormCreate, so these entries override any saved text for the
  // same fields.
  for (const FieldDefault& entry : field_start_values) {
    build.param_fields[static_cast<size_t>(entry.field)]->setText(Text(entry.text));
  }
}

}  // namespace tavro
