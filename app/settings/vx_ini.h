#pragma once
// The settings file wrapper: one INI file in UTF-8. Nothing is cached: every
// Read loads the file and every Write loads, changes and saves it, so what
// the file holds is always what the program sees.
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tavro {

// A write that did not reach the file.
class EIniFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct IniDocument;

class vx_ini {
 public:
  // The path's extension is replaced by ".ini" (a path ending in ".ini"
  // names the same file). Creating the object does not create the file.
  explicit vx_ini(const QString& path);
  // With a file of defaults read before it (the site's settings beside an
  // installed executable): its values show where the file has none, and
  // writes go to the file alone. An empty `defaultsPath`, or the file's own
  // path, is no defaults file.
  vx_ini(const QString& path, const QString& defaultsPath);
  ~vx_ini();
  vx_ini(const vx_ini&) = delete;
  vx_ini& operator=(const vx_ini&) = delete;

  const QString& FileName() const { return path_; }
  // The file or its defaults file.
  bool FileExists() const;

  // The value, or `defaultValue` when the file, section or key is absent.
  QString Read(const QString& section, const QString& key, const QString& defaultValue) const;
  // Writes the value, creating file, section or key as needed. Throws
  // EIniFileError when the file cannot be written (a read-only file or
  // folder included); the file then keeps what it held.
  void Write(const QString& section, const QString& key, const QString& value);

  // Every key and value of a section, in file order.
  std::vector<std::pair<QString, QString>> ReadSection(const QString& section) const;

  // False when the file is there but gives no settings: it cannot be read
  // or is larger than kMostSettingsBytes (every value then reads as absent,
  // and a write is refused so the file is kept). `problem` says why, and
  // also when the file is read but damaged: it holds zero bytes (read as
  // line ends, so no setting after them is hidden or dropped by a write).
  // Empty when the file is absent or sound.
  bool Readable(QString* problem) const;

  // A file that holds a secret (the records server's connection string,
  // which may carry its password) is kept readable by its owner only: every
  // write makes it so, and this makes an existing one so. False with the
  // reason when the file's permissions could not be changed.
  bool ProtectSecrets(QString* problem) const;

  static constexpr qint64 kMostSettingsBytes = 1 << 20;

 private:
  // The file's values, over the defaults file's when `withDefaults`.
  bool Load(bool withDefaults, QString* problem = nullptr) const;
  bool HoldsSecret() const;

  QString path_;
  QString defaultsPath_;
  std::unique_ptr<IniDocument> ini_;  // the INI library's document
};

// ChangeFileExt(path, ".ini").
QString WithIniExtension(const QString& path);

}  // namespace tavro
