#include "widgets/file_places.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include "widgets/skin.h"

namespace tavro {
namespace {

constexpr char kAppFolder[] = "tavro";

QString WithTrailingSlash(QString dir) {
  if (!dir.endsWith('/')) dir += '/';
  return dir;
}

// An XDG variable counts only when it holds an absolute path.
QString XdgFolder(const QString& variable, const QString& home, const QString& underHome) {
  if (QDir::isAbsolutePath(variable)) return variable;
  if (QDir::isAbsolutePath(home)) return WithTrailingSlash(home) + underHome;
  return {};
}

struct Cached {
  QString exeDir;
  bool writable = false;
  UserFolders user;
  FilePlaces places;
  bool valid = false;
};

bool Same(const UserFolders& a, const UserFolders& b) {
  return a.configHome == b.configHome && a.dataHome == b.dataHome && a.home == b.home;
}

}  // namespace

FilePlaces PlaceFiles(const QString& programFolder, bool programFolderWritable, const UserFolders& user) {
  FilePlaces places;
  // No folder known (no application object yet): names stay relative, as
  // they were.
  if (programFolder.isEmpty()) return places;
  places.settings = places.data = WithTrailingSlash(programFolder);
  if (programFolderWritable) return places;
  const QString config = XdgFolder(user.configHome, user.home, QStringLiteral(".config"));
  const QString data = XdgFolder(user.dataHome, user.home, QStringLiteral(".local/share"));
  if (config.isEmpty() || data.isEmpty()) return places;
  places.settings = WithTrailingSlash(QDir::cleanPath(WithTrailingSlash(config) + kAppFolder));
  places.data = WithTrailingSlash(QDir::cleanPath(WithTrailingSlash(data) + kAppFolder));
  places.besideProgram = false;
  return places;
}

bool ProgramFolderWritable(const QString& folder) {
  const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  if (path == QLatin1String("/usr") || path.startsWith(QLatin1String("/usr/"))) return false;
  const QFileInfo info(path);
  if (!info.isDir()) return false;
  if ((info.permissions() & QFileDevice::WriteOwner) == 0) return false;
  return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

UserFolders UserFoldersFromEnvironment() {
  return {qEnvironmentVariable("XDG_CONFIG_HOME"), qEnvironmentVariable("XDG_DATA_HOME"),
          qEnvironmentVariable("HOME")};
}

const FilePlaces& filePlaces() {
  static Cached cached;
  // Asked only around a save or at start: looked at again each time (a
  // stat and an access check), so a folder made read-only is seen at once.
  const QString& exeDir = exe_dir();
  const bool writable = !exeDir.isEmpty() && ProgramFolderWritable(exeDir);
  const UserFolders user = UserFoldersFromEnvironment();
  if (!cached.valid || cached.exeDir != exeDir || cached.writable != writable || !Same(cached.user, user)) {
    cached.places = PlaceFiles(exeDir, writable, user);
    if (!cached.places.besideProgram) {
      // A folder that cannot be made shows up at the first write, with the
      // file's name in its message.
      QDir().mkpath(cached.places.settings);
      QDir().mkpath(cached.places.data);
    }
    cached.exeDir = exeDir;
    cached.writable = writable;
    cached.user = user;
    cached.valid = true;
  }
  return cached.places;
}

const QString& settingsDir() { return filePlaces().settings; }

const QString& dataDir() { return filePlaces().data; }

QString ResourceDirFor(const QString& exeDir) {
  if (exeDir.isEmpty()) return exeDir;
  const QString beside = WithTrailingSlash(exeDir);
  if (QFileInfo(beside + QStringLiteral("style")).isDir()) return beside;
  const QString share = WithTrailingSlash(QDir::cleanPath(beside + QStringLiteral("../share/") + kAppFolder));
  if (QFileInfo(share + QStringLiteral("style")).isDir()) return share;
  return beside;
}

const QString& resourceDir() {
  static QString exeDir;
  static QString dir;
  if (dir.isEmpty() || exeDir != exe_dir()) {
    exeDir = exe_dir();
    dir = ResourceDirFor(exeDir);
  }
  return dir;
}

}  // namespace tavro
