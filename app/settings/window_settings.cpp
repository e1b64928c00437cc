/*
 * Moves the main window's stored values between the window and a vx_ini file, and reads the file's
 * start-up switches. LoadWindowSettings checks the file with Readable, copies the text fields and
 * choice indices in through LoadValues, then applies the table type in every case.
 * SaveWindowSettings copies the same controls out through SaveValues and marks the internet status
 * closed. The other readers stand alone: each takes the file and returns or registers one setting,
 * with a fixed fallback when the key is missing.
 */
#include "app/settings/window_settings.h"

#include <QRegularExpression>
#include <exception>

#include "app/rules/table_type_rule.h"
#include "app/tables/choice_texts.h"
#include "app/tables/field_texts.h"
#include "link/message_box.h"
#include "link/port_names.h"
#include "widgets/conversion.h"
#include "widgets/file_places.h"
#include "widgets/main_window_handles.h"
#include "widgets/skin.h"
#include "widgets/window_controls.h"

namespace tavro {

QString SettingsFilePath() { return settingsDir() + QString::fromLatin1(kSettingsFileName); }

QString SettingsDefaultsFilePath() {
  // Empty when the settings already live beside the executable, so there is only one file to read;
  // otherwise it is the copy in the executable's folder.
  return filePlaces().besideProgram ? QString() : exe_dir() + QString::fromLatin1(kSettingsFileName);
}
namespace {

// Inclusive ranges: fields 53 to 75 are 23 fields, and choices 15 to 18 are four.
constexpr int kFirstStoredField = 53;
constexpr int kLastStoredField = 75;
constexpr int kFirstStoredChoice = 15;
constexpr int kLastStoredChoice = 18;

const QString kMain = QString::fromLatin1(kMainSection);

void LoadValues(const vx_ini& settings) {
  MainWindowHandles& window = mainWindow();
  for (int k = kFirstStoredField; k <= kLastStoredField; ++k) {
    // A missing key reads as the empty string, which clears the field.
    SetFieldText(k, settings.Read(kMain, Text(param_labels[k]), QString()));
  }
  for (int k = kFirstStoredChoice; k <= kLastStoredChoice; ++k) {
    // A missing key gives index 0, the list's first item.
    const int index = StrToInt(settings.Read(kMain, Text(choice_labels[k]), QStringLiteral("0")));
    // An index outside the list leaves the choice without a selection.
    SetChoiceIndex(k, index >= 0 && index < ChoiceCount(k) ? index : -1);
  }
  window.id_field->setText(settings.Read(kMain, QStringLiteral("id"), QStringLiteral("1")));
  window.port_box->setEditText(settings.Read(kMain, QStringLiteral("port"), QStringLiteral("COM1")));
  window.baud_box->setEditText(
      settings.Read(kMain, QStringLiteral("baudrate"), QStringLiteral("9600")));
}

void SaveValues(vx_ini& settings) {
  MainWindowHandles& window = mainWindow();
  // Ascending order: the shared keys end up with the later field's text.
  for (int k = kFirstStoredField; k <= kLastStoredField; ++k) {
    settings.Write(kMain, Text(param_labels[k]), FieldText(k));
  }
  for (int k = kFirstStoredChoice; k <= kLastStoredChoice; ++k) {
    settings.Write(kMain, Text(choice_labels[k]), QString::number(ChoiceIndex(k)));
  }
  settings.Write(kMain, QStringLiteral("id"), window.id_field->text());
  settings.Write(kMain, QStringLiteral("port"), window.port_box->currentText());
  settings.Write(kMain, QStringLiteral("baudrate"), window.baud_box->currentText());
  // Every save marks the internet status closed, whatever the file held before.
  settings.Write(QString::fromLatin1(kInternetSection), QString::fromLatin1(kStatusKey),
                 QStringLiteral("CLOSE"));
}

}  // namespace

void LoadWindowSettings(const vx_ini& settings) {
  QString problem;
  // A file that gives no settings leaves the window's own start values.
  bool loaded = settings.Readable(&problem);
  if (!problem.isEmpty()) LogLine(QStringLiteral("Settings file %1 %2").arg(settings.FileName(), problem));
  try {
    if (loaded) LoadValues(settings);
  } catch (const std::exception&) {
    // An exception from any step ends the load part-way: the values already set stay in the
    // window, and the message below is shown.
    loaded = false;
  }
  // One message covers both a damaged file and a failed load.
  if (!loaded || !problem.isEmpty()) ShowMessage("載入參數異常");
  // Runs even after a failed load, so the travel limit follows whatever Table Type choice the
  // window holds.
  ApplyTableType();
}

void SaveWindowSettings(vx_ini& settings) {
  try {
    SaveValues(settings);
  } catch (const std::exception&) {
    ShowMessage("儲存參數異常");
  }
}

void LoadPortNames(const vx_ini& settings) {
  static const QRegularExpression comName(QStringLiteral("^COM[1-9][0-9]*$"),
                                          QRegularExpression::CaseInsensitiveOption);
  for (const auto& [key, value] : settings.ReadSection(QString::fromLatin1(kPortsSection))) {
    const QString name = key.trimmed().toUpper();
    const QString path = value.trimmed();
    // The name is trimmed and upper-cased first, so " com3 " becomes COM3; COM0, COM01 and entries
    // with an empty path are skipped.
    if (!comName.match(name).hasMatch() || path.isEmpty()) continue;
    RegisterPortName(name.toStdString(), path.toStdString());
  }
}

bool FastModeSetting(const vx_ini& settings) {
  // Only ON in any case, after trimming, counts: " on " is true, while ONE, an empty value or a
  // missing key is false.
  return settings.Read(QString::fromLatin1(kLineSection), QString::fromLatin1(kFastModeKey), QString())
             .trimmed()
             .compare(QStringLiteral("ON"), Qt::CaseInsensitive) == 0;
}

bool CurvePerPositionSetting(const vx_ini& settings) {
  return settings.Read(QString::fromLatin1(kEchoSection), QString::fromLatin1(kCurvePerPositionKey), QString())
             .trimmed()
             .compare(QStringLiteral("ON"), Qt::CaseInsensitive) == 0;
}

QString InternetStatus(const vx_ini& settings) {
  return settings.Read(QString::fromLatin1(kInternetSection), QString::fromLatin1(kStatusKey),
                       QStringLiteral("CLOSE"));
}

}  // namespace tavro
