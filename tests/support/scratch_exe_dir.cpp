/*
 * Points the program's executable folder, via SetExeDir, at a temporary folder that links back to
 * the real skin and office bridge, and points it back at the real folder on destruction.
 * ScratchUserFolders likewise swaps both XDG folder variables for scratch ones and restores them.
 * The destructor body makes the folder writable before the QTemporaryDir member is destroyed and
 * removes it.
 */
#include "tests/support/scratch_exe_dir.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include "widgets/skin.h"

namespace tavro::test {

ScratchExeDir::ScratchExeDir() {
  const QString style = QCoreApplication::applicationDirPath() + QStringLiteral("/style");
  // path() ends in a slash, so the link is named <scratch>/style; a failed link fails the test,
  // while the bridge link below is left unchecked.
  EXPECT_TRUE(QFile::link(style, path() + QStringLiteral("style")));
  // The office bridge travels beside the executable too.
  QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/office_bridge.py"),
              path() + QStringLiteral("office_bridge.py"));
  // Set only after the links exist, so the program never sees the scratch folder without its skin.
  SetExeDir(path());
}

ScratchExeDir::~ScratchExeDir() {
  SetReadOnly(false);
  SetExeDir(QCoreApplication::applicationDirPath());
}

void ScratchExeDir::SetReadOnly(bool readOnly) const {
  // Owner execute stays set so the folder can still be entered and its files read; only owner
  // write is toggled.
  QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
  if (!readOnly) permissions |= QFileDevice::WriteOwner;
  EXPECT_TRUE(QFile::setPermissions(dir_.path(), permissions));
}

namespace {

void RestoreVariable(const char* name, const QByteArray& value) {
  // qgetenv gives a null array for an unset variable, so it is unset again rather than set to an
  // empty value.
  if (value.isNull()) {
    qunsetenv(name);
  } else {
    qputenv(name, value);
  }
}

}  // namespace

ScratchUserFolders::ScratchUserFolders()
    : oldConfig_(qgetenv("XDG_CONFIG_HOME")), oldData_(qgetenv("XDG_DATA_HOME")) {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path() + QStringLiteral("/config")));
  qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path() + QStringLiteral("/data")));
}

ScratchUserFolders::~ScratchUserFolders() {
  RestoreVariable("XDG_CONFIG_HOME", oldConfig_);
  RestoreVariable("XDG_DATA_HOME", oldData_);
}

void ScratchExeDir::WriteSettings(const QString& text) const {
  QFile file(settingsPath());
  // Truncate drops any longer text left from an earlier write.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text.toUtf8());
}

QString ScratchExeDir::ReadSettings() const {
  QFile file(settingsPath());
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

}  // namespace tavro::test
