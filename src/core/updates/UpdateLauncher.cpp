/*
 * Runs the Update Now sequence as a chain of early exits: the package-manager check, the user's
 * yes, the updater refresh, its refusal flag, the updater's presence, and finally the elevated
 * start. Every exit after the question goes through failed, which shows the refresh's collected
 * problems under one plain sentence in one box. Only a started updater returns Started.
 */
#include "updates/UpdateLauncher.h"

#include "app/UserPrompts.h"
#include "updates/InstallationFolder.h"
#include "updates/ProgramLauncher.h"
#include "updates/UpdaterRefresh.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

UpdateLauncher::UpdateLauncher(UserPrompts &prompts, UpdaterRefresh &refresh, ProgramLauncher &launcher,
                               QString tempFolder, QString editorProgram, QString availableVersion)
    : m_prompts(prompts),
      m_refresh(refresh),
      m_launcher(launcher),
      m_tempFolder(std::move(tempFolder)),
      m_editorProgram(std::move(editorProgram)),
      m_availableVersion(std::move(availableVersion))
{
}

QString UpdateLauncher::updatePath() const
{
    return QDir::toNativeSeparators(QDir(m_tempFolder).filePath(QString::fromLatin1(UpdateFileName)));
}

QString UpdateLauncher::argumentText(const QString &updatePath, const QString &editorPath)
{
    const QChar quote = QLatin1Char('"');
    return quote + updatePath + quote + QLatin1Char(' ') + quote + editorPath + quote;
}

UpdateLauncher::Outcome UpdateLauncher::LaunchUpdate()
{
    // Not asked first: this action would not update the editor.
    if (InstallationFolder::ownedByPackageManager(m_refresh.editorFolder())) {
        // The available version fills %1 of PackageManaged.
        m_prompts.showMessage(QString::fromLatin1(PackageManaged).arg(m_availableVersion));
        return Outcome::PackageManaged;
    }
    if (!m_prompts.askYesNo(QString::fromLatin1(Question)))
        return Outcome::Declined;
    // RefreshUpdater returns false only when the version request got no answer. A refused or
    // failed download still returns true, so the checks that follow are needed.
    if (!m_refresh.RefreshUpdater())
        return failed(NoServerAnswer);
    // A server that offers an updater the makers did not sign is not one to
    // update from: nothing is started.
    if (m_refresh.refused())
        return failed(UpdaterRefused);
    const QString updater = m_refresh.updaterPath();
    // Nothing is started that is not there.
    if (!QFileInfo::exists(updater)) {
        // m_refresh.downloaded() chooses the wording: true gives UpdaterNotInstalled, false gives
        // UpdaterNotObtained. The missing path is added as the last reason.
        return failed(m_refresh.downloaded() ? UpdaterNotInstalled : UpdaterNotObtained,
                      QStringLiteral("Not found: ") + updater);
    }
    if (!StartUpdater(updater, updatePath(), QDir::toNativeSeparators(m_editorProgram)))
        return failed(UpdaterDidNotStart, QString::fromLatin1(LaunchFailedMessage));
    return Outcome::Started;
}

bool UpdateLauncher::StartUpdater(const QString &updaterPath, const QString &updatePath,
                                  const QString &editorPath)
{
    return m_launcher.startElevated(updaterPath, argumentText(updatePath, editorPath));
}

UpdateLauncher::Outcome UpdateLauncher::failed(const char *plainWords, const QString &lastReason)
{
    QStringList reasons = m_refresh.problems();
    if (!lastReason.isEmpty())
        reasons << lastReason;
    // A warning: the plain words, the reasons below them.
    m_prompts.showFailure(QString::fromLatin1(plainWords), reasons.join(QLatin1Char('\n')));
    return Outcome::Failed;
}
