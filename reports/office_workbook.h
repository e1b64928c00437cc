#pragma once
#include <memory>
#include <string>

#include "reports/workbook.h"

namespace tavro {

std::unique_ptr<Workbook> OpenOfficeTemplate(const std::string& templatePath);

}  // namespace tavro
