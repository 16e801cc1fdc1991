/*
 * Keeps the updater program in the editor's folder current. It asks the server for the updater's
 * version and downloads when no updater is installed or the server's is newer. A download is
 * accepted only from an https address, or loopback http when trust allows, and only with a valid
 * signature. Failures are logged and collected in m_problems for the launcher's box; a refused
 * download also sets m_refused, and m_downloaded records a committed download. The download is
 * written under its own file name, apart from the installed updater.
 */
#include "updates/UpdaterRefresh.h"

#include "app/CheckedFile.h"
#include "app/LogSink.h"
#include "app/UserPrompts.h"
#include "updates/FileVersion.h"
#include "updates/ProgramLauncher.h"
#include "updates/UpdateServer.h"
#include "updates/UpdaterSignature.h"
#include "updates/VersionNumber.h"
#include "updates/WebClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QUrl>

UpdaterRefresh::UpdaterRefresh(WebClient &client, LogSink &log, UserPrompts &prompts,
                               ProgramLauncher &launcher, QString editorFolder, UpdaterTrust trust)
    : m_client(client),
      m_log(log),
      m_prompts(prompts),
      m_launcher(launcher),
      m_editorFolder(std::move(editorFolder)),
      m_trust(std::move(trust))
{
}

QString UpdaterRefresh::updaterPath() const
{
    return QDir::toNativeSeparators(QDir(m_editorFolder).filePath(QString::fromLatin1(UpdaterFileName)));
}

QString UpdaterRefresh::downloadPath() const
{
    return QDir::toNativeSeparators(QDir(m_editorFolder).filePath(QString::fromLatin1(DownloadFileName)));
}

bool UpdaterRefresh::RefreshUpdater()
{
    const WebAnswer answer = m_client.get(UpdateServer::UpdaterVersionPath);
    if (!answer.answered) {
        problem(answer.error);
        return false;
    }
    std::optional<VersionNumber> server;
    // A 200 answer too long to be a version is only logged, not collected as a problem; the
    // refresh goes on without a server version.
    if (answer.status == 200 && answer.tooLong) {
        m_log.PrintToConsole(QStringLiteral("Updater version check failed: unexpected answer (more than %1 bytes)")
                                 .arg(WebClient::MaxAnswerBytes));
    } else if (answer.status == 200) {
        serverUpdaterVersion = QString::fromUtf8(answer.body).trimmed();
        m_log.PrintToConsole(QStringLiteral("updater version on server: ") + serverUpdaterVersion);
        server = VersionNumber::parse(serverUpdaterVersion);
        if (!server)
            m_log.PrintToConsole(QStringLiteral("Updater version check failed: unexpected answer"));
    } else {
        // Any other status is collected as a problem. server stays empty, so an installed updater
        // is kept as it is.
        problem(QStringLiteral("Error: ") + answer.statusText);
    }

    if (!QFileInfo::exists(updaterPath())) {
        m_log.PrintToConsole(QStringLiteral("Local updater not found, proceed with download..."));
        // This downloads even without a server version. It returns true whatever the download did,
        // because its failures are in problems() and refused().
        DownloadUpdater();
        return true;
    }
    m_log.PrintToConsole(QStringLiteral("local updater exists, check version..."));
    if (!server)
        return true;  // nothing to compare with: the installed updater it is

    currentUpdaterVersion = FileVersion::majorMinor(updaterPath());
    m_log.PrintToConsole(QStringLiteral("currentUpdaterVersion: ") + currentUpdaterVersion);
    const std::optional<VersionNumber> installed = VersionNumber::parse(currentUpdaterVersion);
    // The version is logged with its dots removed, so "1.2" appears as "12".
    m_log.PrintToConsole(QString(serverUpdaterVersion).remove(QLatin1Char('.')));
    m_log.PrintToConsole(QString(currentUpdaterVersion).remove(QLatin1Char('.')));
    // An installed updater without a readable version is older than any.
    if (!installed || *server > *installed) {
        m_log.PrintToConsole(
            QStringLiteral("New version of the updater found on server, downloading the new updater..."));
        DownloadUpdater();
    }
    return true;
}

void UpdaterRefresh::problem(const QString &text)
{
    m_log.PrintToConsole(text);
    m_problems << text;
}

void UpdaterRefresh::refuse(const QString &why)
{
    m_refused = true;
    problem(QStringLiteral("Download refused: ") + why);
}

bool UpdaterRefresh::fitToRun(const QUrl &address) const
{
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    // Plain http passes only when the trust flag is set and the host parses as a loopback address
    // such as 127.0.0.1. A host written as a name does not parse as an address, so it fails.
    return m_trust.plainHttpOnThisComputer && scheme == QLatin1String("http")
        && QHostAddress(address.host()).isLoopback();
}

bool UpdaterRefresh::signatureMatches(const QByteArray &program, QString *why)
{
    // The signature's expected byte count is the fetch limit, so a longer answer is caught by
    // tooLong.
    const WebAnswer answer = m_client.get(UpdateServer::UpdaterSignaturePath, UpdaterSignature::SignatureBytes);
    const QString where = m_client.address(UpdateServer::UpdaterSignaturePath).toDisplayString();
    if (!answer.answered) {
        *why = QStringLiteral("the updater's signature could not be fetched from %1: %2").arg(where, answer.error);
        return false;
    }
    if (answer.status != 200) {
        *why = QStringLiteral("the server has no signature for the updater (%1: HTTP %2 %3)")
                   .arg(where)
                   .arg(answer.status)
                   .arg(answer.statusText);
        return false;
    }
    if (answer.tooLong) {
        *why = QStringLiteral("the updater's signature is longer than %1 bytes").arg(UpdaterSignature::SignatureBytes);
        return false;
    }
    return UpdaterSignature(m_trust.publicKey).verify(program, answer.body, why);
}

bool UpdaterRefresh::DownloadUpdater()
{
    const QUrl address = m_client.address(UpdateServer::UpdaterDownloadPath);
    // The scheme is checked only when the client is configured.
    if (m_client.configured() && !fitToRun(address)) {
        refuse(QStringLiteral("the updater is taken only from an https address, not from ")
               + address.toDisplayString());
        return false;
    }
    // Nothing is fetched that cannot be kept. The file takes the download's
    // name only at commit(); until then any earlier download stays.
    CheckedFile file(downloadPath());
    // The temporary file is opened before the fetch, so a folder that cannot be written stops here
    // before any bytes are downloaded.
    if (!file.open()) {
        problem(QStringLiteral("Download failed: ") + file.message());
        return false;
    }
    QByteArray program;
    QString error;
    if (!m_client.fetch(UpdateServer::UpdaterDownloadPath, &program, &error)) {
        problem(QStringLiteral("Download failed: ") + error);
        return false;
    }
    // The signature is checked before commit. A rejected program never takes the download's name,
    // and it counts as a refusal rather than a failed download.
    if (!signatureMatches(program, &error)) {
        refuse(error);
        return false;
    }
    if (!file.append(program) || !file.commit()) {
        problem(QStringLiteral("Download failed: ") + file.message());
        return false;
    }
    // This is set only after commit, so downloaded() means the file is really in place.
    m_downloaded = true;
    // A program, to be started where programs need permission to run.
    QFile::setPermissions(downloadPath(), QFile::permissions(downloadPath()) | QFile::ExeOwner
                                              | QFile::ExeGroup | QFile::ExeOther);
    m_prompts.showMessage(QStringLiteral("New updater downloaded! Click OK to proceed with the update."));
    // The updater takes its download into use; whether it starts is seen
    // again when it is started with the two paths. Without an installed
    // updater there is nothing to start.
    if (QFileInfo::exists(updaterPath()))
        m_launcher.startElevated(updaterPath(), QString());
    return true;
}
