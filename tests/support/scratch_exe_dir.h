#pragma once
// A scratch folder standing in for the executable's folder: the real skin and
// the office bridge are linked in, and the settings file the windows write
// lands here, never in the build's bin/.
#include <QString>
#include <QTemporaryDir>

namespace tavro::test {

class ScratchExeDir {
 public:
  ScratchExeDir();
  ~ScratchExeDir();
  ScratchExeDir(const ScratchExeDir&) = delete;
  ScratchExeDir& operator=(const ScratchExeDir&) = delete;

  QString path() const { return dir_.path() + QStringLiteral("/"); }
  QString settingsPath() const { return path() + QStringLiteral("Setting.ini"); }
  // Writes the settings file as it stands (UTF-8).
  void WriteSettings(const QString& text) const;
  QString ReadSettings() const;
  // The folder as an installed copy's: nobody writes in it (root neither,
  // by the program's rule). Writable again when the folder goes.
  void SetReadOnly(bool readOnly) const;

 private:
  QTemporaryDir dir_;
};

// The user's XDG configuration and data folders pointed at a scratch folder
// while the object lives.
class ScratchUserFolders {
 public:
  ScratchUserFolders();
  ~ScratchUserFolders();
  ScratchUserFolders(const ScratchUserFolders&) = delete;
  ScratchUserFolders& operator=(const ScratchUserFolders&) = delete;

  QString config() const { return dir_.path() + QStringLiteral("/config/tavro/"); }
  QString data() const { return dir_.path() + QStringLiteral("/data/tavro/"); }

 private:
  QTemporaryDir dir_;
  QByteArray oldConfig_;
  QByteArray oldData_;
};

}  // namespace tavro::test
