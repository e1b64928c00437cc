#pragma once
// The steps of a run as the writer thread commits them: its start (with the
// process that owns it), each measurement, field and attachment, its end.
// Each may be applied again without harm, so a step kept for the next start
// after a commit whose answer was lost is stored once.
#include <QDateTime>
#include <QString>
#include <variant>

#include "records/model/run_record.h"
#include "records/store/run_owner.h"

namespace tavro {

class LocalStore;

struct BeginStep {
  RunRecord header;
  RunOwner owner;
};
struct MeasurementStep {
  QString runId;
  Measurement measurement;
};
struct FieldStep {
  QString runId;
  RunField field;
};
struct AttachmentStep {
  QString runId;
  Attachment attachment;
};
struct EndStep {
  QString runId;
  QDateTime endedAt;
  Outcome outcome = Outcome::kError;
  QString message;
};
using RunStep = std::variant<BeginStep, MeasurementStep, FieldStep, AttachmentStep, EndStep>;

QString RunIdOf(const RunStep& step);
// "begin <run>", "measurement <run> <seq>", "field <run>", "attachment <run>", "end <run>".
QString StepLine(const RunStep& step);
void ApplyStep(LocalStore& store, const RunStep& step);

}  // namespace tavro
