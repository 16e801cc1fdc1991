#pragma once

#include "app/EditorServices.h"
#include "firmware/FirmwareUpgrade.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class Communication;

// The firmware upgrade window "Firmware Upgrade", shown from the Firmware
// Upgrade menu once Connect has synchronised with the pedal's bootloader.
// The user picks an image (the newest is chosen each time the window shows),
// the transfer and the read-back, and runs the upgrade; the progress bar
// follows the chunks, and the line below it says in per cent what is being
// done. The window's controls are locked while it runs. A run that fails
// says below the bar what the pedal holds now and what to do, and leaves
// "Upgrade Firmware" enabled for another while the bootloader is still
// connected; one that completes disables it, hides the window and says so
// through upgradeCompleted().
class TformFirmwareUpgrade : public QWidget {
    Q_OBJECT
public:
    TformFirmwareUpgrade(EditorServices services, Communication &communication, QWidget *parent = nullptr);

    FirmwareUpgrade &upgrade() { return m_upgrade; }

    QComboBox *cmbFirmwareChoose = nullptr;
    QPushButton *btnUpgradeFirmware = nullptr;
    QCheckBox *chkFastTransfer = nullptr;
    QCheckBox *chkVerify = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    // What the run does now, or what the last one came to.
    QLabel *lblUpgradeStatus = nullptr;

public slots:
    // Selects the newest image, running FirmwareSelect when that changes it.
    void FormShow();
    void FirmwareSelect();
    void btnUpgradeFirmwareClick();

signals:
    // The new firmware runs: the main window goes back to normal use.
    void upgradeCompleted();
    // A run starts: the pedal's link is held until it ends.
    void upgradeStarted();
    // Where the run is.
    void upgradeProgressed(const FirmwareUpgrade::Progress &progress);
    // A run failed; the button is offered again for another.
    void upgradeFailed(const FirmwareUpgrade::Result &result);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The choices and the button, locked while a run goes on.
    void lockControls(bool locked);

    FirmwareUpgrade m_upgrade;
};
