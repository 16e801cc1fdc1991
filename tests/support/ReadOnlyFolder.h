#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// A folder that the test program cannot write, as the system's folders are
// for an editor installed by the package manager. The refusal comes from the
// operating system: for an ordinary user the folder loses its write
// permission; root writes whatever the permission bits say, so for root the
// folder is a small tmpfs mounted read-only. Put the files the folder needs,
// then lock().
class ReadOnlyFolder {
public:
    ReadOnlyFolder()
    {
#ifdef Q_OS_UNIX
        if (m_dir.isValid() && ::geteuid() == 0)
            m_mounted = ::mount("tmpfs", path8().constData(), "tmpfs", 0, "size=64k") == 0;
#endif
    }
    ~ReadOnlyFolder()
    {
#ifdef Q_OS_UNIX
        if (m_mounted) {
            if (::umount(path8().constData()) != 0)
                ::umount2(path8().constData(), MNT_DETACH);
        } else {
            ::chmod(path8().constData(), 0700);  // for QTemporaryDir to remove it
        }
#endif
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // Why the folder cannot be made here; nullptr where it can.
    const char *unavailable() const
    {
#ifdef Q_OS_UNIX
        if (!m_dir.isValid())
            return "no temporary folder";
        if (::geteuid() == 0 && !m_mounted)
            return "running as root, where only a read-only mount stops writes, and mounting is not allowed here";
        return nullptr;
#else
        return "an editor folder the package manager owns is a Linux installation's";
#endif
    }

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Takes the write permission away; true when the folder cannot be written.
    bool lock()
    {
#ifdef Q_OS_UNIX
        if (m_mounted)
            return ::mount(nullptr, path8().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        return ::chmod(path8().constData(), 0555) == 0;
#else
        return false;
#endif
    }

private:
    QByteArray path8() const { return QFile::encodeName(m_dir.path()); }

    QTemporaryDir m_dir;
    bool m_mounted = false;
};
