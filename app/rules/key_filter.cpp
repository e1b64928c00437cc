/*
 * Decides, for each numbered field, whether a key or pasted character gets in. FilterFieldKey
 * judges one key event, and FilterFieldText runs each character of a paste through it, keeping all
 * but the swallowed ones.
 */
#include "app/rules/key_filter.h"

#include <Qt>

namespace tavro {
namespace {

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

bool TypesCharacter(const QString& text) {
  return text.size() == 1 && text.at(0).isPrint();
}

bool IsNumberCharacter(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
         c == QLatin1Char('.');
}

}  // namespace

// The order matters. An empty Move To field passes everything before Enter is looked at, so Enter
// in field 58 starts Move To only while it holds text. With text in 58, field 12 swallows "a" but
// passes "5".
KeyVerdict FilterFieldKey(int field, int qtKey, const QString& text, bool moveToFieldEmpty) {
  if (moveToFieldEmpty) return KeyVerdict::kPass;
  if (field >= kFirstFreeTextField) return KeyVerdict::kPass;
  if (IsEnter(qtKey)) return field == kMoveToField ? KeyVerdict::kMoveTo : KeyVerdict::kPass;
  if (qtKey == Qt::Key_Backspace || !TypesCharacter(text)) return KeyVerdict::kPass;
  return IsNumberCharacter(text.at(0)) ? KeyVerdict::kPass : KeyVerdict::kSwallow;
}

QString FilterFieldText(int field, const QString& text, bool moveToFieldEmpty) {
  QString kept;
  for (const QChar c : text) {
    // No key: a pasted line break does not start Move To.
    if (FilterFieldKey(field, Qt::Key_unknown, QString(c), moveToFieldEmpty) != KeyVerdict::kSwallow) {
      kept += c;
    }
  }
  return kept;
}

}  // namespace tavro
