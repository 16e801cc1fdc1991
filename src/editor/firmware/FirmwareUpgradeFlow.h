#pragma once

#include "app/PedalCommandList.h"
#include "firmware/FirmwareUpgrade.h"

#include <QObject>

class TformFirmwareUpgrade;
class TformMain;

// The firmware upgrade from the main window's side: "Start Firmware Upgrade"
// shows the upgrade window; while a run goes on the status line follows it
// (the main window's pedal commands are locked by the run's exchange); a run
// that fails leaves the next step in the status line; a completed upgrade
// returns the main window to normal use (upgrade mode off, Request and
// Upload Selected enabled), so a Request then reads the new firmware's
// version. "Upgrade Firmware" is offered while a bootloader is connected and
// no upgrade has completed on it; without one (no pedal, a pedal gone
// mid-upgrade, the new firmware started) the button is disabled and says why.
class FirmwareUpgradeFlow : public QObject {
    Q_OBJECT
public:
    FirmwareUpgradeFlow(TformMain &main, TformFirmwareUpgrade &window);

public slots:
    void menuStartFirmwareUpgradeClick();
    void upgradeCompleted();
    void upgradeFailed(const FirmwareUpgrade::Result &result);
    void pedalStageEntered(PedalCommandList::Stage stage);

public:
    static constexpr const char *NoBootloaderTip =
        "No pedal bootloader is connected: choose Firmware Upgrade → Upgrade Mode, then Connection → Connect.";

private:
    TformMain &m_main;
    TformFirmwareUpgrade &m_window;
};
