/*
 * Runs the Back Up and Restore menu commands and the offer to back up before other work. Both
 * commands ask for a file near the default backup folder, remember the chosen folder for the next
 * dialog, and run a BackupFlow over the main window's communication. backUp reports through the
 * log and status line and shows a failure only if the flow has not shown it already. Restore holds
 * the long-work lock until the window has read the pedal again. offerBackup and
 * offerBeforeFirmwareUpgrade reuse backUp and let the user go on without a backup.
 */
#include "app/BackupCommands.h"

#include "app/LogSink.h"
#include "app/LongWorkLock.h"
#include "app/StatusLine.h"
#include "app/TformMain.h"
#include "app/UserPrompts.h"
#include "device/BackupFlow.h"
#include "device/DeviceStatus.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

namespace {

// Both dialogs get the same extras with the default backup folder. Only the save dialog passes a
// suggested name, made from today's date.
FileDialogExtras dialogExtras(const QString &folder, const QString &suggestedName = {})
{
    return FileDialogExtras{QStringLiteral("json"), {folder}, {QStringLiteral("Backups")}, suggestedName};
}

}  // namespace

BackupCommands::BackupCommands(TformMain &main, EditorServices services)
    : QObject(&main), m_main(main), m_services(std::move(services))
{
    connect(m_main.menuBackup, &QAction::triggered, this, &BackupCommands::menuBackupClick);
    connect(m_main.menuRestore, &QAction::triggered, this, &BackupCommands::menuRestoreClick);
}

// Uses the folder of the last chosen file while it still exists as a folder. Otherwise it falls
// back to the default backup folder under the documents folder.
QString BackupCommands::startFolder() const
{
    if (!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir())
        return m_lastFolder;
    return PedalBackup::defaultFolder(m_services.documentsFolder);
}

PedalResult BackupCommands::backUp()
{
    const QString folder = PedalBackup::defaultFolder(m_services.documentsFolder);
    // A folder that cannot be made is only logged, so the dialog still opens and the user may
    // choose another place.
    if (!QDir().mkpath(folder))
        m_services.log.PrintToConsole(QStringLiteral("Cannot create the folder ") + QDir::toNativeSeparators(folder));
    const QString chosen = m_services.prompts.saveFileName(QStringLiteral("Back Up the Pedal"), startFolder(),
                                                           QString::fromLatin1(PedalBackup::Filter),
                                                           dialogExtras(folder, PedalBackup::suggestedName(
                                                                                    QDate::currentDate())));
    // A cancelled dialog is a declined result, not a failure. offerBackup relies on this to word
    // its question as "No backup was made."
    if (chosen.isEmpty())
        return PedalResult::declined(QStringLiteral("No backup made"));
    const QString path = QFileInfo(PedalBackup::withExtension(chosen)).absoluteFilePath();
    // The folder is remembered before the backup runs, so the next dialog opens there even if the
    // backup fails.
    m_lastFolder = QFileInfo(path).absolutePath();
    BackupFlow flow(m_main.communication(), m_services.log, m_services.prompts, m_services.clock);
    const PedalResult result = flow.backup(path);
    // A declined result shows nothing. A failure the flow has already told the user about is not
    // shown a second time.
    if (result.isFailed() && !result.told())
        m_services.prompts.showFailure(result.reason(), {});
    // The line names the file; the log keeps where it is.
    if (result)
        m_services.log.PrintToConsole(QStringLiteral("Backup written to ") + QDir::toNativeSeparators(path));
    m_main.statusLine().report(result, QStringLiteral("Backup written to ") + QFileInfo(path).fileName());
    return result;
}

void BackupCommands::menuBackupClick()
{
    backUp();
}

void BackupCommands::menuRestoreClick()
{
    const QString folder = PedalBackup::defaultFolder(m_services.documentsFolder);
    QDir().mkpath(folder);
    const QString chosen = m_services.prompts.openFileName(QStringLiteral("Restore the Pedal"), startFolder(),
                                                           QString::fromLatin1(PedalBackup::Filter),
                                                           dialogExtras(folder));
    if (chosen.isEmpty())
        return;
    const QString path = QFileInfo(chosen).absoluteFilePath();
    m_lastFolder = QFileInfo(path).absolutePath();
    BackupFlow flow(m_main.communication(), m_services.log, m_services.prompts, m_services.clock);
    // The hold is released on each path before any message box is shown: at once on failure, and
    // after the window's re-read on success.
    std::optional<Communication::Hold> hold = m_main.longWork().hold(QStringLiteral("restore"));
    const auto restored = flow.restore(path, Confirmation::Ask);
    if (!restored) {
        hold.reset();
        if (restored.isFailed() && !restored.told())
            m_services.prompts.showFailure(restored.reason(), {});
        m_main.statusLine().report(restored, {});
        return;
    }
    // The window shows what the pedal now holds, as after a Request: the
    // restore's last read, still under its hold.
    m_main.request(QStringLiteral("Restore"));
    hold.reset();
    const QString name = QFileInfo(path).fileName();
    m_services.prompts.showMessage(QStringLiteral("The pedal was restored from %1.\n\nNot restored:\n• %2")
                                       .arg(name, restored->notRestored.join(QStringLiteral("\n• "))));
    m_main.statusLine().say(QStringLiteral("Restored from ") + name);
}

bool BackupCommands::offerBackup()
{
    // With no pedal open, or while Request is disabled, no backup is offered and the caller may go
    // on.
    if (!m_main.pedalOpen() || !m_main.btnRequest->isEnabled())
        return true;
    if (!m_services.prompts.askYesNo(QString::fromLatin1(OfferQuestion)))
        return true;
    const PedalResult result = backUp();
    if (result)
        return true;
    const QString why = result.isDeclined() ? QStringLiteral("No backup was made.")
                                            : QStringLiteral("The backup failed: %1").arg(result.reason());
    // true means go on, so after a failed or declined backup the user decides whether the caller
    // continues without one.
    return m_services.prompts.askYesNo(why + QStringLiteral(" Go on without one?"));
}

void BackupCommands::offerBeforeFirmwareUpgrade(const DeviceStatus &status, int latestFirmware)
{
    const std::optional<int> firmware = DeviceStatus::versionNumber(status.device_firmware_version);
    // The backup is offered only when the firmware number parses and is below latestFirmware. The
    // answer of offerBackup is not used here.
    if (firmware && *firmware < latestFirmware)
        offerBackup();
}
