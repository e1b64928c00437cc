// The tool with a report workbook open, waiting to be killed: prints "open"
// once the template is loaded, then sleeps. Run by the office workbook test.
#include <QCoreApplication>

#include <iostream>

#include <unistd.h>

#include "reports/office_workbook.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::cerr << "usage: reports_open_and_wait TEMPLATE\n";
    return 2;
  }
  try {
    auto workbook = tavro::OpenOfficeTemplate(argv[1]);
    std::cout << "open" << std::endl;
    for (;;) pause();
  } catch (const tavro::WorkbookError& e) {
    std::cout << "error " << e.what() << std::endl;
    return 1;
  }
}
