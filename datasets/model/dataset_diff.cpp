#include "datasets/model/dataset_diff.h"

#include <QStringList>
#include <algorithm>

#include "datasets/model/dataset_parameters.h"

namespace tavro {
namespace {

bool Holds(const Dataset& dataset, uint16_t reg) {
  return std::any_of(dataset.entries.begin(), dataset.entries.end(),
                     [reg](const DatasetEntry& entry) { return entry.reg == reg; });
}

QString WithWords(const QString& value, const std::vector<uint16_t>& words) {
  QStringList hex;
  for (uint16_t word : words) hex << QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
  return value + QStringLiteral(" [") + hex.join(' ') + QStringLiteral("]");
}

}  // namespace

std::vector<DatasetDifference> CompareDatasets(const Dataset& left, const Dataset& right) {
  RegisterImage a{};
  RegisterImage b{};
  ApplyDataset(left, a);
  ApplyDataset(right, b);
  std::vector<DatasetDifference> differences;
  for (const DatasetParameter& parameter : DatasetParameters()) {
    if (!Holds(left, parameter.reg) || !Holds(right, parameter.reg)) continue;
    const std::vector<uint16_t> wordsA = WordsOf(a, parameter);
    const std::vector<uint16_t> wordsB = WordsOf(b, parameter);
    if (wordsA == wordsB) continue;
    DatasetDifference difference{parameter.reg, QString::fromUtf8(parameter.name), ShowValue(a, parameter),
                                 ShowValue(b, parameter)};
    if (difference.left == difference.right) {
      difference.left = WithWords(difference.left, wordsA);
      difference.right = WithWords(difference.right, wordsB);
    }
    differences.push_back(difference);
  }
  return differences;
}

QString DifferencesText(const std::vector<DatasetDifference>& differences, const QString& leftTitle,
                        const QString& rightTitle) {
  if (differences.empty()) return QStringLiteral("no differences\n");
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
    if (note.isEmpty()) {
      return QStringLiteral("%1  %2  %3  %4\n")
          .arg(reg.leftJustified(8), name.leftJustified(nameWidth), left.leftJustified(leftWidth), right);
    }
    return QStringLiteral("%1  %2  %3  %4  (%5)\n")
        .arg(reg.leftJustified(8), name.leftJustified(nameWidth), left.leftJustified(leftWidth),
             right.leftJustified(rightWidth), note);
  };
  QString text = row(QStringLiteral("register"), QStringLiteral("name"), leftTitle, rightTitle, {});
  for (const DatasetDifference& d : differences) text += row(QString::number(d.reg), d.name, d.left, d.right, d.note);
  return text;
}

}  // namespace tavro
