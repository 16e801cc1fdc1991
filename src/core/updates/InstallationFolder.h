#pragma once

#include <QString>

// Who looks after the folder the editor runs from. One answer per platform:
// InstallationFolder_unix.cpp and InstallationFolder_win.cpp.
class InstallationFolder {
public:
    // Whether the system's package manager owns the folder, so that the editor
    // must not download into it and the update is the package manager's.
    // On Linux a folder the editor cannot write is such a folder: the .deb
    // installs into the system's folders, and a folder the user unpacked the
    // editor into is the user's. It is found by trying to make a file there,
    // so a read-only file system counts too, for any user. On Windows the
    // editor's folder belongs to its installer and is written by the updater,
    // which runs with administrator rights: never.
    static bool ownedByPackageManager(const QString &folder);
};
