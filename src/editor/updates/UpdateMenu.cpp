/*
 * Wires the update items of the main window's menu, checks the website once for a newer editor
 * version, and starts the updater when asked. The check's result is kept in newAppVersion, which
 * LaunchUpdate later passes to the updater. The show-at-startup preference is read in start,
 * before the check timer runs, so the check already knows whether to open the new-version window.
 * That window is optional; when one is set, it shares m_preference, and its failed saves are
 * reported through the same message as the menu's. A successful launch closes every window and
 * quits the editor.
 */
#include "updates/UpdateMenu.h"

#include "app/MenuMnemonic.h"
#include "app/TformMain.h"
#include "app/UserPrompts.h"
#include "updates/TformNewVersionMsg.h"
#include "updates/UpdateLauncher.h"
#include "updates/UpdateServer.h"
#include "updates/UpdaterRefresh.h"
#include "updates/VersionCheck.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

UpdateMenu::UpdateMenu(TformMain &main, const EditorServices &services, const QString &settingsSubfolder)
    : QObject(&main),
      m_main(main),
      m_prompts(services.prompts),
      m_log(services.log),
      m_settings(services.updates),
      m_preference(settingsSubfolder),
      m_versionRequest(services.updates.server, services.updates.webLimits()),
      m_updaterRequests(services.updates.server, services.updates.webLimits())
{
}

UpdateMenu::~UpdateMenu() = default;

void UpdateMenu::start()
{
    // This is read before the timer starts, so checkmostrecentversiononwebsite always sees the
    // saved choice.
    showMessageVersionAtStartup = m_preference.LoadShowUpdateMessagePreference();
    m_main.menuShowUpdateMsg->setChecked(showMessageVersionAtStartup);

    // Without a server there is no page to open.
    m_main.menuSupport->setEnabled(m_versionRequest.configured());
    connect(m_main.menuSupport, &QAction::triggered, this, &UpdateMenu::menuSupportClick);
    connect(m_main.menuShowUpdateMsg, &QAction::triggered, this, &UpdateMenu::menuShowUpdateMsgClick);
    connect(m_main.menuUpdateNow, &QAction::triggered, this, &UpdateMenu::menuUpdateNowClick);
    connect(m_main.TimerCheckWebVersion, &QTimer::timeout, this,
            &UpdateMenu::checkmostrecentversiononwebsite);
    // The check waits for the timer instead of running here, which leaves start-up free to finish
    // first.
    m_main.TimerCheckWebVersion->start();
}

void UpdateMenu::setNewVersionWindow(TformNewVersionMsg *window)
{
    m_window = window;
    if (!window)
        return;
    // The window writes the same preference, and its failures come back through
    // preferenceNotSaved.
    window->setPreference(&m_preference);
    connect(window, &TformNewVersionMsg::preferenceNotSaved, this, &UpdateMenu::preferenceNotSaved);
    window->btnSeeWhatsNew->setEnabled(m_versionRequest.configured());
    connect(window, &TformNewVersionMsg::launchUpdateRequested, this, &UpdateMenu::LaunchUpdate);
    connect(window, &TformNewVersionMsg::whatsNewRequested, this, &UpdateMenu::btnSeeWhatsNewClick);
}

void UpdateMenu::checkmostrecentversiononwebsite()
{
    // Once per run.
    m_main.TimerCheckWebVersion->stop();
    VersionCheck check(m_versionRequest, m_log, m_prompts);
    const VersionCheck::Result result = check.run(m_main.currentAppVersion);
    // This is stored for LaunchUpdate, which hands it to the updater.
    newAppVersion = result.newAppVersion;
    // Its mnemonic, 'a', is in every result ("New version available: 1.1",
    // "Update check failed").
    m_main.menuNewAppVersion->setText(MenuMnemonic::marked(result.menuText, QLatin1Char('a')));
    const bool newer = result.outcome == VersionCheck::Outcome::Newer;
    // Update Now can be used only when the check found a newer version.
    m_main.menuUpdateNow->setEnabled(newer);
    // The window opens only when a newer version was found, the user has not turned the message
    // off, and a window has been set.
    if (newer && showMessageVersionAtStartup && m_window) {
        m_window->setVersions(m_main.currentAppVersion, newAppVersion);
        m_window->show();
    }
}

void UpdateMenu::menuUpdateNowClick()
{
    LaunchUpdate();
}

void UpdateMenu::menuShowUpdateMsgClick()
{
    // The click has toggled the check mark already; the next start reads it.
    QString error;
    // A failed write that gives no error text is not reported.
    if (!m_preference.write(m_main.menuShowUpdateMsg->isChecked(), &error) && !error.isEmpty())
        preferenceNotSaved(error);
}

void UpdateMenu::preferenceNotSaved(const QString &error)
{
    m_prompts.showMessage(QStringLiteral("The update message preference was not saved: ") + error);
}

void UpdateMenu::menuSupportClick()
{
    // If the server gives no valid address, OpenURL ignores it and nothing opens.
    OpenURL(m_versionRequest.address(UpdateServer::SupportPath));
}

void UpdateMenu::btnSeeWhatsNewClick()
{
    OpenURL(m_versionRequest.address(UpdateServer::WhatsNewPath));
}

void UpdateMenu::OpenURL(const QUrl &address)
{
    if (address.isValid())
        QDesktopServices::openUrl(address);
}

void UpdateMenu::LaunchUpdate()
{
    // If no editor program, temp folder or launcher is configured, these fall back to the running
    // executable, the system temp folder and the built-in launcher.
    const QString editorProgram = m_settings.editorProgram.isEmpty()
        ? QCoreApplication::applicationFilePath() : m_settings.editorProgram;
    const QString tempFolder = m_settings.tempFolder.isEmpty() ? QDir::tempPath() : m_settings.tempFolder;
    ProgramLauncher &launcher = m_settings.launcher ? *m_settings.launcher : m_systemLauncher;

    // The updater is refreshed in the folder that holds the editor program.
    UpdaterRefresh refresh(m_updaterRequests, m_log, m_prompts, launcher,
                           QFileInfo(editorProgram).absolutePath(), m_settings.updaterTrust);
    UpdateLauncher update(m_prompts, refresh, launcher, tempFolder, editorProgram, newAppVersion);
    // Any outcome other than Started leaves the editor running; UpdateLauncher is given the
    // prompts to tell the user.
    if (update.LaunchUpdate() != UpdateLauncher::Outcome::Started)
        return;
    // The updater replaces the editor's files: the editor ends once it runs.
    QApplication::closeAllWindows();
    // closeAllWindows comes first so every window is closed before the event loop ends.
    QCoreApplication::quit();
}
