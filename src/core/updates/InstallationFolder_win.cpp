// InstallationFolder on Windows (InstallationFolder_unix.cpp holds Unix'). The
// build compiles every source file; this one holds code only on Windows.
#include "updates/InstallationFolder.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

bool InstallationFolder::ownedByPackageManager(const QString &)
{
    // The installer's folder (below Program Files) is not writable by the
    // editor, by design: the updater, started elevated, updates it.
    return false;
}

#endif
