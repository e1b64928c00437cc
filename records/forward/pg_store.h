#pragma once
// The line's server side of the records: the same schema as the bench's,
// created or upgraded under an advisory lock (benches that start together
// do it once), and a run sent whole in one transaction. The server keeps
// the bench's latest revision of a run: an older or the same revision
// (sent again after a lost reply) changes nothing, a newer one (an echo
// curve attached later, the real end of a run another bench took for
// interrupted) replaces what it holds.
#include "records/forward/pg_db.h"
#include "records/model/run_record.h"

namespace tavro {

// A server whose schema is newer than this program's: no run can go until
// the program is upgraded.
class ServerSchemaNewer : public PgError {
 public:
  using PgError::PgError;
};

void UpgradeServerSchema(PgConnection& server);

// Stores the run at `revision` with its fields, measurements and
// attachments, unless the server holds that revision or a later one.
void SendRun(PgConnection& server, const RunRecord& run, int64_t revision);

}  // namespace tavro
