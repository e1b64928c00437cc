// Test main for the report tests: a QCoreApplication, so that exe_dir() is
// the folder of the test binary, where the build puts the bridge and style/.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
