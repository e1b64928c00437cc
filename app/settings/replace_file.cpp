/*
 * Writes the new contents to a hidden file beside the target, named "." + name + random suffix,
 * and gives it its permissions. It is then renamed over the target, so the old contents remain
 * until the rename succeeds. When no such file can be opened, the target is truncated and
 * rewritten instead.
 */
#include "app/settings/replace_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavro {
namespace {

bool WriteAll(QFile& file, const QByteArray& contents) {
  // A short write or a failed flush counts as failure.
  return file.write(contents) == contents.size() && file.flush();
}

bool RewriteInPlace(const QString& path, const QByteArray& contents, QString* error,
                    std::optional<QFileDevice::Permissions> permissions) {
  QFile file(path);
  // The permissions are set before truncating as well, so the new contents never sit under the
  // old, looser mode.
  if (permissions && file.exists()) file.setPermissions(*permissions);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !WriteAll(file, contents)) {
    *error = file.errorString();
    return false;
  }
  if (permissions) file.setPermissions(*permissions);
  return true;
}

}  // namespace

bool ReplaceFileContents(const QString& path, const QByteArray& contents, QString* error,
                         std::optional<QFileDevice::Permissions> permissions) {
  const QFileInfo info(path);
  // A link keeps pointing at the file it names.
  const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
  const QFileInfo targetInfo(target);

  QTemporaryFile replacement(targetInfo.absolutePath() + QStringLiteral("/.") +
                             targetInfo.fileName() + QStringLiteral(".XXXXXX"));
  if (!replacement.open()) return RewriteInPlace(target, contents, error, permissions);
  if (!WriteAll(replacement, contents)) {
    *error = replacement.errorString();
    return false;
  }
  if (permissions) replacement.setPermissions(*permissions);
  else if (targetInfo.exists()) replacement.setPermissions(QFile::permissions(target));
  else replacement.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ReadGroup | QFileDevice::ReadOther);
  replacement.close();
  // rename replaces an existing target in one step. On failure, `replacement` is still
  // auto-removed, so no hidden file is left behind.
  if (std::rename(QFile::encodeName(replacement.fileName()).constData(),
                  QFile::encodeName(target).constData()) != 0) {
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  replacement.setAutoRemove(false);  // it is the file now
  return true;
}

}  // namespace tavro
