// The monitor journal left on disk by an earlier run: recovering it keeps
// its whole records and cuts off only what follows the last of them, the
// journal then takes columns as before, and its workbook is written or
// refused with a reason.
#include <algorithm>

#include "fuzz_support.h"
#include "reports/monitor_journal.h"

using namespace tavro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t flags = in.Byte();
  const std::vector<uint8_t> bytes = in.Rest();
  const auto path = fuzz::ScratchFolder() / "MONITOR_journal.tvj";
  fuzz::WriteFile(path, bytes);

  int columns = 0;
  size_t kept = 0;
  {
    MonitorJournal journal(path.string(), MonitorJournal::Opening::kExisting);
    columns = journal.Columns();
    const std::vector<uint8_t> after = fuzz::ReadFile(path);
    kept = after.size();
    // Only a tail goes, and what stays is what was there.
    FUZZ_CHECK(kept <= bytes.size());
    FUZZ_CHECK(std::equal(after.begin(), after.end(), bytes.begin()));
    FUZZ_CHECK(columns == 0 || kept > 0);
    // Writing the workbook costs most of a run: one input in sixteen.
    if ((flags & 0x0F) == 0x0F) {
      const auto workbook = fuzz::ScratchFolder() / "MONITOR_day.xlsx";
      try {
        journal.WriteWorkbook(workbook.string());
        FUZZ_CHECK(std::filesystem::exists(workbook));
      } catch (const WorkbookError&) {
        FUZZ_CHECK(!std::filesystem::exists(workbook));
      }
      std::error_code ignored;
      std::filesystem::remove(workbook, ignored);
    }
    journal.Append({"2026/03/01 12:00:00", 1.5F, -2.5F, {1, -2, 3}});
  }
  MonitorJournal again(path.string(), MonitorJournal::Opening::kExisting);
  FUZZ_CHECK(again.Columns() == columns + 1);
  FUZZ_CHECK(std::filesystem::file_size(path) > kept);
  return 0;
}
