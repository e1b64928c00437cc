#pragma once
// What the office workbook tests share: the template beside the executable,
// an independent reader of the saved .xls (xlrd, through xls_dump.py), the
// offices running under this test, and environment overrides.
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <string>
#include <sys/types.h>

namespace tavro::test {

// exe_dir() + "style/" + the template's name.
std::string ReportTemplatePath();

// The workbook at `path` as xls_dump.py prints it ({"sheets": [...]}), or an
// empty object with the reader's complaint in `error`.
QJsonObject ReadXls(const QString& path, QString* error);

// The cells of sheet `index` (0-based) of a ReadXls result: name -> [type, value].
QJsonObject SheetCells(const QJsonObject& workbook, int index);

// Processes of this name (as pgrep -x lists them) that descend from this
// process.
std::set<pid_t> DescendantsNamed(const char* name);
// The soffice.bin processes among them.
std::set<pid_t> OfficesOfThisProcess();
// Whether a process with this id exists (a zombie counts as gone).
bool ProcessAlive(pid_t pid);
// The office's private profile folder, from its command line.
QString OfficeProfileFolder(pid_t office);
// The named Unix sockets a process listens on (an office's pipes, which a
// killed office leaves behind in /tmp).
QStringList SocketFilesOf(pid_t pid);

// Sets (or with nullopt removes) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace tavro::test
