#include "reports/office_workbook.h"

namespace tavro {

std::unique_ptr<Workbook> OpenOfficeTemplate(const std::string&) { throw WorkbookError("no office engine in this build"); }

}  // namespace tavro
