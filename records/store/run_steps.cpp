/*
 * Gives each kind of run step its run id, a short log line, and the LocalStore call that stores
 * it, all by visiting the RunStep variant.
 */
#include "records/store/run_steps.h"

#include "records/store/local_store.h"

namespace tavro {
namespace {

// Merges several lambdas into one visitor, so each std::visit below picks the overload that
// matches the step's type.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Deduction guide that lets Overloaded{...} be built straight from the lambdas without naming
// their types.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

QString RunIdOf(const RunStep& step) {
  // A begin step keeps its id inside the header. The generic lambda covers the other four kinds,
  // all of which carry runId.
  return std::visit(Overloaded{[](const BeginStep& s) { return s.header.id; },
                               [](const auto& s) { return s.runId; }},
                    step);
}

QString StepLine(const RunStep& step) {
  return std::visit(
      Overloaded{
          [](const BeginStep& s) { return QStringLiteral("begin ") + s.header.id; },
          [](const MeasurementStep& s) {
            // The sequence number tells apart the many measurements of one run in the line.
            return QStringLiteral("measurement %1 %2").arg(s.runId).arg(s.measurement.seq);
          },
          [](const FieldStep& s) { return QStringLiteral("field ") + s.runId; },
          [](const AttachmentStep& s) { return QStringLiteral("attachment ") + s.runId; },
          [](const EndStep& s) { return QStringLiteral("end ") + s.runId; },
      },
      step);
}

// Any exception from LocalStore passes straight to the caller; RunWriter::Loop catches RecordsBusy
// and RecordsError there and retries the step.
void ApplyStep(LocalStore& store, const RunStep& step) {
  std::visit(Overloaded{
                 [&](const BeginStep& s) { store.InsertRun(s.header, s.owner); },
                 [&](const MeasurementStep& s) { store.InsertMeasurement(s.runId, s.measurement); },
                 [&](const FieldStep& s) { store.SetField(s.runId, s.field); },
                 [&](const AttachmentStep& s) { store.AddAttachment(s.runId, s.attachment); },
                 [&](const EndStep& s) { store.EndRun(s.runId, s.endedAt, s.outcome, s.message); },
             },
             step);
}

}  // namespace tavro
