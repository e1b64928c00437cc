/*
 * Compares two datasets by storing each into its own zeroed register image with ApplyDataset, then
 * walking the parameter table and comparing words. Only parameters that at least one side holds
 * are compared. A bad entry on either side stops the comparison and reports that side's index and
 * message. DifferencesText lays the resulting differences out in fixed-width columns under the two
 * titles.
 */
#include "datasets/model/dataset_diff.h"

#include <QStringList>
#include <algorithm>

#include "datasets/model/dataset_parameters.h"

namespace tavro {
namespace {

// This is a linear search, and CompareDatasets calls it twice for each table parameter.
bool Holds(const Dataset& dataset, uint16_t reg) {
  return std::any_of(dataset.entries.begin(), dataset.entries.end(),
                     [reg](const DatasetEntry& entry) { return entry.reg == reg; });
}

QString WithWords(const QString& value, const std::vector<uint16_t>& words) {
  QStringList hex;
  // Each word becomes four upper-case hex digits; for example, 17562 becomes "449A".
  for (uint16_t word : words) hex << QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
  return value + QStringLiteral(" [") + hex.join(' ') + QStringLiteral("]");
}

// The value as the window shows it, and why it is kept raw.
QString ShownWithFlag(const RegisterImage& image, const DatasetParameter& parameter) {
  const QString flag = RawValueFlag(image, parameter);
  const QString value = ShowValue(image, parameter);
  return flag.isEmpty() ? value : QStringLiteral("%1 (%2)").arg(value, flag);
}

}  // namespace

DatasetComparison CompareDatasets(const Dataset& left, const Dataset& right) {
  DatasetComparison comparison;
  // Both images start zeroed, so a register that neither dataset sets reads as 0 on both sides.
  // Absent entries are told apart by Holds, not by these words.
  RegisterImage a{};
  RegisterImage b{};
  if (std::optional<QString> bad = ApplyDataset(left, a)) {
    comparison.failedSide = 0;
    comparison.error = *bad;
    return comparison;
  }
  if (std::optional<QString> bad = ApplyDataset(right, b)) {
    comparison.failedSide = 1;
    comparison.error = *bad;
    return comparison;
  }
  for (const DatasetParameter& parameter : DatasetParameters()) {
    const bool inLeft = Holds(left, parameter.reg);
    const bool inRight = Holds(right, parameter.reg);
    if (!inLeft && !inRight) continue;
    const QString name = QString::fromUtf8(parameter.name);
    if (inLeft != inRight) {
      // The side that holds the parameter shows its value from its image, the other side shows
      // kMissingValue, and the row carries kMissingNote.
      comparison.differences.push_back({parameter.reg, name,
                                        inLeft ? ShownWithFlag(a, parameter) : QString::fromLatin1(kMissingValue),
                                        inRight ? ShownWithFlag(b, parameter) : QString::fromLatin1(kMissingValue),
                                        QString::fromLatin1(kMissingNote)});
      continue;
    }
    const std::vector<uint16_t> wordsA = WordsOf(a, parameter);
    const std::vector<uint16_t> wordsB = WordsOf(b, parameter);
    // Equal words mean equal values, whatever text the entries carried.
    if (wordsA == wordsB) continue;
    DatasetDifference difference{parameter.reg, name, ShownWithFlag(a, parameter), ShownWithFlag(b, parameter)};
    // Two values can show alike but differ in their registers, such as two floats both shown as
    // "1234.50" with different low bits. Each side then gets its words appended so the reader can
    // see what differs.
    if (difference.left == difference.right) {
      difference.left = WithWords(difference.left, wordsA);
      difference.right = WithWords(difference.right, wordsB);
    }
    comparison.differences.push_back(difference);
  }
  return comparison;
}

QString DifferencesText(const std::vector<DatasetDifference>& differences, const QString& leftTitle,
                        const QString& rightTitle) {
  if (differences.empty()) return QStringLiteral("no differences\n");
  // The name column is at least 4 wide, the width of its heading "name". Each value column is at
  // least as wide as its title.
  qsizetype nameWidth = 4;
  qsizetype leftWidth = leftTitle.size();
  for (const DatasetDifference& d : differences) {
    nameWidth = std::max(nameWidth, d.name.size());
    leftWidth = std::max(leftWidth, d.left.size());
  }
  qsizetype rightWidth = rightTitle.size();
  for (const DatasetDifference& d : differences) rightWidth = std::max(rightWidth, d.right.size());
  const auto row = [&](const QString& reg, const QString& name, const QString& left, const QString& right,
                       const QString& note) {
    // The right column is padded only when a note follows it, so plain rows carry no trailing
    // spaces.
    if (note.isEmpty()) {
      return QStringLiteral("%1  %2  %3  %4\n")
          .arg(reg.leftJustified(8), name.leftJustified(nameWidth), left.leftJustified(leftWidth), right);
    }
    return QStringLiteral("%1  %2  %3  %4  (%5)\n")
        .arg(reg.leftJustified(8), name.leftJustified(nameWidth), left.leftJustified(leftWidth),
             right.leftJustified(rightWidth), note);
  };
  // The header row goes through the same layout, with an empty note.
  QString text = row(QStringLiteral("register"), QStringLiteral("name"), leftTitle, rightTitle, {});
  for (const DatasetDifference& d : differences) text += row(QString::number(d.reg), d.name, d.left, d.right, d.note);
  return text;
}

}  // namespace tavro
