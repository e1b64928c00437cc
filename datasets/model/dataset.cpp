/*
 * Turns a register image into a dataset and stores a dataset back into an image. DatasetFromImage
 * walks the parameter table in its order and records each parameter's shown value, its words and
 * its raw flag. ApplyDataset works on a copy of the image and copies it back only after every
 * entry has passed, so a failing entry leaves the caller's image as it was. Both rely on
 * ShowValue, StoreValue, WordsOf, SetWords and RawValueFlag from the parameter table.
 */
#include "datasets/model/dataset.h"

#include <string_view>

#include "connection/codecs/cp950.h"
#include "datasets/model/dataset_parameters.h"

namespace tavro {
namespace {

template <size_t N>
QString DeviceText(const char (&bytes)[N]) {
  // All N bytes of the array are decoded, and the text is trimmed of surrounding whitespace before
  // it reaches the dataset.
  return DecodeCp950(std::string_view(bytes, N)).trimmed();
}

}  // namespace

QString EntryLabel(uint16_t reg, const QString& name) {
  return QStringLiteral("register %1 \"%2\"").arg(reg).arg(name);
}

Dataset DatasetFromImage(const RegisterImage& image) {
  Dataset dataset;
  dataset.unit.firmware = DeviceText(image.firmwareVersion);
  dataset.unit.name = DeviceText(image.productText1);
  dataset.unit.serial = DeviceText(image.productText2);
  dataset.unit.date = DeviceText(image.productText3);
  for (const DatasetParameter& parameter : DatasetParameters()) {
    dataset.entries.push_back({parameter.reg, QString::fromUtf8(parameter.name), ShowValue(image, parameter),
                               WordsOf(image, parameter), RawValueFlag(image, parameter)});
  }
  return dataset;
}

std::optional<QString> ApplyDataset(const Dataset& dataset, RegisterImage& image) {
  RegisterImage result = image;
  for (const DatasetEntry& entry : dataset.entries) {
    const DatasetParameter* parameter = DatasetParameterAt(entry.reg);
    // An entry must match a table parameter by both register and name, so an unknown or renamed
    // entry is refused instead of being written to a guessed register.
    if (parameter == nullptr || QString::fromUtf8(parameter->name) != entry.name) {
      return EntryLabel(entry.reg, entry.name) + QStringLiteral(": no such parameter");
    }
    if (!entry.words.empty()) {
      if (entry.words.size() != parameter->words) {
        return EntryLabel(entry.reg, entry.name) +
               QStringLiteral(": %1 words where the parameter has %2").arg(entry.words.size()).arg(parameter->words);
      }
      // The words are tried on a copy. They win only while they still show as the entry's value:
      // for example, words that show "1234.50" for a value of "1234.50".
      RegisterImage exact = result;
      SetWords(exact, *parameter, entry.words);
      if (ShowValue(exact, *parameter) == entry.value) {
        // What the unit held goes back as it was, though the window could
        // not type it.
        if (!entry.raw.isEmpty() && !RawValueFlag(exact, *parameter).isEmpty()) {
          result = exact;
          continue;
        }
        // Exact words are held to the parameter's range all the same (an
        // address of 0 would make the unit unreachable).
        RegisterImage scratch = exact;
        // StoreValue writes into scratch only to check the range. The image kept is exact, which
        // holds the words as given.
        if (const std::optional<QString> bad = StoreValue(scratch, *parameter, entry.value)) {
          return EntryLabel(entry.reg, entry.name) + QStringLiteral(": ") + *bad;
        }
        result = exact;
        continue;
      }
    }
    // This is reached when there are no words, or when the words no longer show as the value
    // because the value was edited. The text is then parsed and stored as typed.
    if (const std::optional<QString> bad = StoreValue(result, *parameter, entry.value)) {
      return EntryLabel(entry.reg, entry.name) + QStringLiteral(": ") + *bad;
    }
  }
  // The caller's image changes only here, after every entry has passed.
  image = result;
  return std::nullopt;
}

}  // namespace tavro
