#pragma once
// The line's server side of the records: the same schema as the bench's,
// created or upgraded under an advisory lock (benches that start together
// do it once), and a run sent whole in one transaction with inserts that
// skip what is there, so a run sent again after a lost reply is stored once.
#include "records/forward/pg_db.h"
#include "records/model/run_record.h"

namespace tavro {

void UpgradeServerSchema(PgConnection& server);

// Stores the run, its fields, measurements and attachments; nothing that
// is there already changes.
void SendRun(PgConnection& server, const RunRecord& run);

}  // namespace tavro
