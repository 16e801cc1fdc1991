// InstallationFolder on Unix (InstallationFolder_win.cpp holds Windows'). The
// build compiles every source file; this one holds code only on Unix.
#include "updates/InstallationFolder.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX

#include <QDir>
#include <QTemporaryFile>

bool InstallationFolder::ownedByPackageManager(const QString &folder)
{
    // A file made and removed at once; its name cannot be the updater's.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".sombrant-write-check-XXXXXX")));
    return !probe.open();
}

#endif
