#include "firmware/FirmwareUpgradeFlow.h"

#include "app/StatusLine.h"
#include "app/TformMain.h"
#include "device/Communication.h"
#include "firmware/TformFirmwareUpgrade.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

FirmwareUpgradeFlow::FirmwareUpgradeFlow(TformMain &main, TformFirmwareUpgrade &window)
    : QObject(&main), m_main(main), m_window(window)
{
    connect(m_main.menuStartFirmwareUpgrade, &QAction::triggered, this,
            &FirmwareUpgradeFlow::menuStartFirmwareUpgradeClick);
    connect(&m_window, &TformFirmwareUpgrade::upgradeCompleted, this, &FirmwareUpgradeFlow::upgradeCompleted);
    connect(&m_window, &TformFirmwareUpgrade::upgradeFailed, this, &FirmwareUpgradeFlow::upgradeFailed);
    connect(&m_main, &TformMain::pedalStageEntered, this, &FirmwareUpgradeFlow::pedalStageEntered);
    // The upgrade holds the link as long work does, so the main window's
    // status line and bar follow its progress from there.
}

void FirmwareUpgradeFlow::pedalStageEntered(PedalCommandList::Stage stage)
{
    if (stage == PedalCommandList::Stage::Closed) {
        m_window.btnUpgradeFirmware->setEnabled(false);
        m_window.btnUpgradeFirmware->setToolTip(QString::fromUtf8(NoBootloaderTip));
    } else if (stage == PedalCommandList::Stage::Bootloader) {
        // A bootloader connected again: what the last run came to is past.
        m_window.btnUpgradeFirmware->setEnabled(true);
        m_window.btnUpgradeFirmware->setToolTip(QString());
        m_window.lblUpgradeStatus->clear();
    }
}

void FirmwareUpgradeFlow::menuStartFirmwareUpgradeClick()
{
    // Not modal: the main window and the Debug Console stay usable.
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

void FirmwareUpgradeFlow::upgradeFailed(const FirmwareUpgrade::Result &result)
{
    // A run that failed because the pedal went away offers no second one
    // until a bootloader is connected again.
    if (!m_main.pedalOpen())
        pedalStageEntered(PedalCommandList::Stage::Closed);
    if (!result.isFailed() || result.nextStep().isEmpty()) {
        m_main.statusLine().say(result.reason());
        return;
    }
    QString state;
    switch (result.flash()) {
    case FirmwareUpgrade::Result::Flash::AsItWas:
        state = QStringLiteral("Firmware upgrade failed, nothing erased.");
        break;
    case FirmwareUpgrade::Result::Flash::Incomplete:
        state = QStringLiteral("Firmware incomplete.");
        break;
    case FirmwareUpgrade::Result::Flash::Written:
        state = QStringLiteral("Firmware written, its start not confirmed.");
        break;
    }
    m_main.statusLine().say(state + QLatin1Char(' ') + result.nextStep());
}

void FirmwareUpgradeFlow::upgradeCompleted()
{
    // The upgrade's exchange has ended, so the main window's locked commands
    // are back as they were; now they change for the new firmware.
    m_window.btnUpgradeFirmware->setToolTip(
        QStringLiteral("The new firmware runs: for another upgrade, choose Connection → Disconnect, start the pedal "
                       "in its bootloader, then Upgrade Mode and Connect."));
    m_main.menuFirmwareUpgradeMode->setChecked(false);
    m_main.communication().firmware_upgrade_mode = false;
    m_main.enterPedalStage(PedalCommandList::Stage::Open);
    m_main.statusLine().say(QStringLiteral("Firmware upgraded: press Request to read the new version."));
}
