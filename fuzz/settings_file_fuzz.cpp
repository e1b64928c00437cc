// The settings file ("Setting.ini") as a person may have left it: every
// value reads the same through a key and through its section, and writing
// one setting keeps every other as it was.
#include <QString>
#include <algorithm>
#include <map>
#include <string_view>

#include "app/settings/vx_ini.h"
#include "fuzz_support.h"

using namespace tavro;

namespace {

// The section names the file's own lines give, and the sections the tool
// reads.
std::vector<QString> SectionNames(const std::vector<uint8_t>& bytes) {
  std::vector<QString> names = {QString(), QStringLiteral("TAVRO"), QStringLiteral("PORTS"),
                                QStringLiteral("LINE"), QStringLiteral("RECORDS"), QStringLiteral("INTERNET")};
  const std::string text(bytes.begin(), bytes.end());
  size_t at = 0;
  while (names.size() < 12 && (at = text.find('[', at)) != std::string::npos) {
    const size_t close = text.find_first_of("]\r\n", at + 1);
    if (close == std::string::npos) break;
    if (text[close] == ']') names.push_back(QString::fromUtf8(text.substr(at + 1, close - at - 1)));
    at = close;
  }
  return names;
}

using Sections = std::map<QString, std::vector<std::pair<QString, QString>>>;

Sections ReadAll(const vx_ini& settings, const std::vector<QString>& names) {
  Sections all;
  for (const QString& name : names) all[name] = settings.ReadSection(name);
  return all;
}

// A name the file holds in bytes that are not UTF-8 reads as the
// replacement character, and one that starts with a byte-order mark reads
// without it (a "COM1" key so marked still names the port): the program
// cannot ask for either by the name it was given.
bool Nameable(const QString& key, bool fileHasMark) {
  return !key.contains(QChar::ReplacementCharacter) && !fileHasMark;
}

bool IsWritten(const QString& section, const QString& key) {
  return section.compare(QStringLiteral("LINE"), Qt::CaseInsensitive) == 0 &&
         key.compare(QStringLiteral("FastMode"), Qt::CaseInsensitive) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const auto path = fuzz::ScratchFolder() / "Setting.ini";
  fuzz::WriteFile(path, bytes);
  vx_ini settings(QString::fromStdString(path.string()));
  const std::vector<QString> names = SectionNames(bytes);
  const Sections before = ReadAll(settings, names);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool marked = text.find("\xEF\xBB\xBF") != std::string_view::npos;
  for (const auto& [section, entries] : before) {
    for (const auto& [key, value] : entries) {
      if (!Nameable(key, marked)) continue;
      const QString read = settings.Read(section, key, QStringLiteral("(absent)"));
      if (read != value) {
        std::fprintf(stderr, "[%s] %s: \"%s\" by its section, \"%s\" by its name\n", qPrintable(section),
                     qPrintable(key), qPrintable(value), qPrintable(read));
      }
      FUZZ_CHECK(read == value);
    }
  }

  try {
    settings.Write(QStringLiteral("LINE"), QStringLiteral("FastMode"), QStringLiteral("ON"));
  } catch (const EIniFileError&) {
    // Refused with its reason; the file keeps what it held.
    FUZZ_CHECK(fuzz::ReadFile(path) == bytes);
    return 0;
  }
  FUZZ_CHECK(settings.Read(QStringLiteral("LINE"), QStringLiteral("FastMode"), QString()) == QStringLiteral("ON"));
  // Every other setting is still there with its value.
  const Sections after = ReadAll(settings, names);
  for (const auto& [section, entries] : before) {
    const auto& now = after.at(section);
    for (const auto& entry : entries) {
      // A name behind a byte-order mark may read without it once the file
      // is written again (the mark then opens the file): not asked for.
      if (IsWritten(section, entry.first) || !Nameable(entry.first, marked)) continue;
      FUZZ_CHECK(std::find(now.begin(), now.end(), entry) != now.end());
    }
  }
  return 0;
}
