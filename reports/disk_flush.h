#pragma once
// Flushing to the disk what a power loss must not take: a file's data, and
// a folder's entries (a file renamed into place, or removed). Each throws
// WorkbookError when the system refuses.
#include <string>

namespace tavro {

void FlushFile(const std::string& path);
void FlushFolderOf(const std::string& path);

}  // namespace tavro
