#pragma once
// The .xls report workbook: a template filled and saved in Excel 97 format by
// LibreOffice, headless. A bridge process (office_bridge.py beside the
// executable or in the installed share folder, run by /usr/bin/python3 or
// $TAVRO_PYTHON, which must have the Debian `uno` module) starts its own
// office per workbook, so workbooks open at the same time never share one.
//
// Every wait for the bridge keeps the window alive (PumpEvents every ~10 ms)
// and gives up when the program is ending. The bridge and its office die with
// the thread that opened the workbook; open it on the user-interface thread.
// A workbook destroyed without Quit still ends both.
#include <chrono>
#include <memory>
#include <string>

#include "reports/workbook.h"

namespace tavro {

// How long the bridge may take to answer.
struct OfficeDeadlines {
  std::chrono::milliseconds open{60000};     // office start and template load
  std::chrono::milliseconds command{10000};  // select sheet, set cell
  std::chrono::milliseconds save{30000};
  std::chrono::milliseconds quit{30000};     // the office closed and gone
};

// Throws WorkbookError when the template does not exist or cannot be read as
// a workbook, when Python, its uno module or LibreOffice is missing, or when
// the deadline passes. SaveAs adds ".xls" to a file name without extension
// and refuses a folder that does not exist.
std::unique_ptr<Workbook> OpenOfficeTemplate(const std::string& templatePath);
std::unique_ptr<Workbook> OpenOfficeTemplate(const std::string& templatePath,
                                             const OfficeDeadlines& deadlines);

}  // namespace tavro
