#pragma once
// Where the program's files are. What it only reads (the skin, the report
// template, the office bridge) sits beside the executable, or in the share
// folder of an installed copy. What it writes (the settings, the reports,
// the exports and the monitor log, the records) stays beside the executable
// where the program may write there (a build folder, a portable copy);
// where it may not (a copy installed under /usr), the settings go to the
// user's configuration folder and the rest to the user's data folder, as
// the XDG base directories name them.
#include <QString>

namespace tavro {

// The user's folders as the environment gives them (any may be empty).
struct UserFolders {
  QString configHome;  // $XDG_CONFIG_HOME
  QString dataHome;    // $XDG_DATA_HOME
  QString home;        // $HOME
};

struct FilePlaces {
  QString settings;  // the folder of "Setting.ini", with a trailing "/"
  QString data;      // the folder of the reports, exports and records, with "/"
  bool besideProgram = true;
};

// Pure: the places for a program folder that may or may not be written. An
// XDG variable that is not an absolute path is ignored, as the XDG rules
// have it; with neither it nor $HOME the program folder is all there is.
FilePlaces PlaceFiles(const QString& programFolder, bool programFolderWritable, const UserFolders& user);

// Whether the program keeps its files in `folder`: a folder this user may
// write by its permission bits (its owner's write bit too, so a folder made
// read-only holds even for root), not under /usr, which the system's
// packages own.
bool ProgramFolderWritable(const QString& folder);

UserFolders UserFoldersFromEnvironment();

// The running program's places, from exe_dir(), its permissions and the
// environment as they are when asked; the user's folders are made when
// they are first named.
// Asked on the user-interface thread; a thread of its own is given its paths.
const FilePlaces& filePlaces();
// Shorthands, each with a trailing "/".
const QString& settingsDir();
const QString& dataDir();

// Where the read-only files are: exe_dir() when its "style" folder is
// there, else the installed share folder (<prefix>/share/tavro/ beside
// <prefix>/bin/) when that exists, else exe_dir().
QString ResourceDirFor(const QString& exeDir);
const QString& resourceDir();

}  // namespace tavro
