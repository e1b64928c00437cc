#pragma once
// Whether an operation a benchmark timed did its work: a refused operation
// is quick, so a figure means nothing until the work behind it is checked.
// WorkWitness collects what the operator was told while it ran (every
// message box but the one that tells of success, and log lines that report
// a failure); the checks below say
// what an operation left behind (a run recorded as passed, a file saved).
// Each returns what is wrong, empty when nothing is.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QDirIterator>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <string>
#include <vector>

#include "link/message_box.h"
#include "records/model/run_record.h"
#include "records/recorder/records_state.h"
#include "widgets/main_window_handles.h"
#include "widgets/vx_richedit.h"

namespace tavro::bench {

// What the log says when something did not work ("fails!", "No Reponse!",
// "Device is not Connected!", "校正異常", "Calibration table not read", ...).
// A check skipped by design ("Echo check skipped: no recipe applied") is
// not one.
inline bool LogLineReportsFailure(const QString& line) {
  static const char* const kMarks[] = {"fail",      "Fail",      "FAIL",       "rror",      "ERROR",
                                       "not read",  "not written", "not sent", "No Reponse", "not Connected",
                                       "can't open", "Run Stop",  "Busy:"};
  for (const char* mark : kMarks) {
    if (line.contains(QString::fromLatin1(mark))) return true;
  }
  return line.contains(QStringLiteral("異常"));
}

// The one box that tells of success: a HART write-all that went through.
inline bool BoxReportsSuccess(const std::string& text) { return text == "寫入完成"; }

// Installs the message handler: every box is kept (and shown on standard
// error), so that an operation's boxes can be told apart from the others'.
class WorkWitness {
 public:
  WorkWitness() {
    SetMessageHandler([this](const std::string& text) {
      std::fprintf(stderr, "message: %s\n", text.c_str());
      boxes_.push_back(text);
    });
  }
  // From here on: the boxes and the log are watched anew. The log is
  // watched for any change, since an operation may clear it and write it
  // anew.
  void Begin() {
    boxesBefore_ = boxes_.size();
    linesBefore_ = mainWindow().log_box->lines().size();
    logChanged_ = false;
    QObject::disconnect(changed_);
    changed_ = QObject::connect(mainWindow().log_box->text_box->document(), &QTextDocument::contentsChanged,
                                [this] { logChanged_ = true; });
  }
  // The boxes shown and the failures logged since Begin(); empty when none.
  std::string Failures() {
    QObject::disconnect(changed_);
    std::string found;
    for (size_t i = boxesBefore_; i < boxes_.size(); ++i) {
      if (!BoxReportsSuccess(boxes_[i])) found += "box \"" + boxes_[i].substr(0, boxes_[i].find('\n')) + "\"; ";
    }
    if (logChanged_) {
      const QStringList now = mainWindow().log_box->lines();
      const QStringList added = now.size() > linesBefore_ ? now.mid(linesBefore_) : now;
      for (const QString& line : added) {
        if (LogLineReportsFailure(line)) found += "log \"" + line.trimmed().toStdString() + "\"; ";
      }
    }
    return found;
  }

 private:
  std::vector<std::string> boxes_;
  size_t boxesBefore_ = 0;
  qsizetype linesBefore_ = 0;
  bool logChanged_ = false;
  QMetaObject::Connection changed_;
};

// The id of the last run that ended, empty before any.
inline QString LastRunId() { return recordsState().lastEnded ? recordsState().lastEnded->id : QString(); }

// A run of `kind` ended since the run `before` and passed.
inline std::string RunPassed(RunKind kind, const QString& before) {
  const auto& run = recordsState().lastEnded;
  if (!run || run->id == before) return "no run ended (expected " + KindText(kind).toStdString() + ")";
  if (run->kind != kind) {
    return "the last run is " + KindText(run->kind).toStdString() + ", not " + KindText(kind).toStdString();
  }
  if (run->outcome != Outcome::kPass) {
    return KindText(kind).toStdString() + " ended " + OutcomeText(run->outcome).toStdString() +
           (run->message.isEmpty() ? std::string() : ": " + run->message.toStdString());
  }
  return {};
}

// The files under `folder`, its subfolders included, written at `since` or
// later (a save in the same second as the one before it writes over the
// same name, so a count of files would miss it).
inline int FilesWrittenSince(const QString& folder, const QDateTime& since) {
  int n = 0;
  QDirIterator it(folder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    if (it.fileInfo().lastModified() >= since) ++n;
  }
  return n;
}

}  // namespace tavro::bench
