#include "reports/report_file.h"

#include <filesystem>
#include <system_error>

#include "reports/workbook.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxNames = 1000;

fs::path Numbered(const fs::path& target, int n) {
  if (n == 1) return target;
  fs::path numbered = target;
  numbered.replace_filename(target.stem().string() + " (" + std::to_string(n) + ")" + target.extension().string());
  return numbered;
}

// True when `partial` now also has the name `name`; false when the name is
// taken. A file system without hard links gets a rename after a check.
bool TakeName(const fs::path& partial, const fs::path& name, std::error_code& error) {
  error.clear();
  fs::create_hard_link(partial, name, error);
  if (!error) return true;
  if (error == std::errc::file_exists) {
    error.clear();
    return false;
  }
  if (fs::exists(name)) {
    error.clear();
    return false;
  }
  error.clear();
  fs::rename(partial, name, error);
  return !error;
}

}  // namespace

std::string PartialNameFor(const std::string& target) {
  const fs::path path(target);
  return (path.parent_path() / ("." + path.filename().string() + ".saving")).string();
}

std::string PlaceWithoutReplacing(const std::string& partial, const std::string& target) {
  std::error_code error;
  for (int n = 1; n <= kMaxNames; ++n) {
    const fs::path name = Numbered(target, n);
    if (TakeName(partial, name, error)) {
      fs::remove(partial, error);  // gone already after a rename
      return name.string();
    }
    if (error) break;
  }
  const std::string why = error ? error.message() : "every name is taken";
  fs::remove(partial, error);
  throw WorkbookError("cannot put the report at " + target + ": " + why);
}

}  // namespace tavro
