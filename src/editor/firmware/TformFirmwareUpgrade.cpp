/*
 * Builds the upgrade window's controls in one column and drives a FirmwareUpgrade it owns. The
 * list holds one entry per firmware number, and choosing one passes that entry's text to the
 * upgrade's FirmwareSelect. The upgrade reports back through three callbacks set in the
 * constructor: the chunk count sets the bar's range, each chunk moves the bar, and each progress
 * report rewrites the status line and is passed on as upgradeProgressed. A click reads the two
 * check boxes into options and runs the upgrade to its end with the controls locked. It then
 * either shows the reason and emits upgradeFailed, or disables the button, hides the window and
 * emits upgradeCompleted.
 */
#include "firmware/TformFirmwareUpgrade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TformFirmwareUpgrade::TformFirmwareUpgrade(EditorServices services, Communication &communication,
                                           QWidget *parent)
    : QWidget(parent), m_upgrade(communication, services.log, services.prompts, services.clock)
{
    setObjectName(QStringLiteral("formFirmwareUpgrade"));
    setWindowTitle(QStringLiteral("Firmware Upgrade"));

    cmbFirmwareChoose = new QComboBox(this);
    cmbFirmwareChoose->setObjectName(QStringLiteral("cmbFirmwareChoose"));
    cmbFirmwareChoose->setAccessibleName(QStringLiteral("Firmware"));
    for (const int number : FirmwareImage::firmware_numbers())
        cmbFirmwareChoose->addItem(FirmwareUpgrade::entryText(number));

    btnUpgradeFirmware = new QPushButton(QStringLiteral("Upgrade Firmware"), this);
    btnUpgradeFirmware->setObjectName(QStringLiteral("btnUpgradeFirmware"));

    chkFastTransfer = new QCheckBox(QStringLiteral("Fast transfer"), this);
    chkFastTransfer->setObjectName(QStringLiteral("chkFastTransfer"));
    chkFastTransfer->setToolTip(QStringLiteral(
        "Sends each frame in one write with the line at 8 data bits and even parity, "
        "without the pauses between bytes"));
    chkVerify = new QCheckBox(QStringLiteral("Verify"), this);
    chkVerify->setObjectName(QStringLiteral("chkVerify"));
    chkVerify->setToolTip(QStringLiteral(
        "Reads the image back before the version record is written; a pedal with read "
        "protection refuses it"));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("Upgrade progress"));
    // Range 0 to 1 at value 0 shows an empty bar until onChunkCount gives the real range.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);

    lblUpgradeStatus = new QLabel(this);
    lblUpgradeStatus->setObjectName(QStringLiteral("lblUpgradeStatus"));
    lblUpgradeStatus->setWordWrap(true);
    lblUpgradeStatus->setAccessibleName(QStringLiteral("Upgrade status"));
    lblUpgradeStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(cmbFirmwareChoose);
    layout->addWidget(btnUpgradeFirmware);
    layout->addWidget(chkFastTransfer);
    layout->addWidget(chkVerify);
    layout->addWidget(ProgressBar1);
    layout->addWidget(lblUpgradeStatus);
    setMinimumWidth(196);

    // Connected only after the items are added, so filling the list (which moves the index from -1
    // to 0) selects no image; FormShow does that.
    connect(cmbFirmwareChoose, &QComboBox::currentIndexChanged, this, &TformFirmwareUpgrade::FirmwareSelect);
    connect(btnUpgradeFirmware, &QPushButton::clicked, this, &TformFirmwareUpgrade::btnUpgradeFirmwareClick);

    m_upgrade.onChunkCount = [this](int chunks) {
        ProgressBar1->setRange(0, chunks);
        // Back to 0 so a second run starts from an empty bar.
        ProgressBar1->setValue(0);
    };
    // The bar fills as the index nears the count given to onChunkCount.
    m_upgrade.onChunk = [this](int index) { ProgressBar1->setValue(index); };
    m_upgrade.onProgress = [this](const FirmwareUpgrade::Progress &progress) {
        // A percent of 40 with the step "Erasing" reads "40%: Erasing".
        lblUpgradeStatus->setText(QStringLiteral("%1%: %2").arg(progress.percent).arg(progress.doing));
        emit upgradeProgressed(progress);
    };
}

void TformFirmwareUpgrade::lockControls(bool locked)
{
    // The bar and the status label stay out of this list, so they go on updating while the run
    // holds the rest.
    for (QWidget *control : std::initializer_list<QWidget *>{cmbFirmwareChoose, btnUpgradeFirmware, chkFastTransfer, chkVerify})
        control->setEnabled(!locked);
}

void TformFirmwareUpgrade::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs on every showing, after the base class has handled the event.
    FormShow();
}

void TformFirmwareUpgrade::FormShow()
{
    // The last entry is taken as the newest; on an empty list this is -1.
    cmbFirmwareChoose->setCurrentIndex(cmbFirmwareChoose->count() - 1);
    // The list starts on its first entry; the selection then changed and
    // FirmwareSelect has run. On a later showing with the newest still
    // chosen nothing changed, and what it recorded holds.
    if (m_upgrade.selected_firmware_name.isEmpty())
        FirmwareSelect();
}

void TformFirmwareUpgrade::FirmwareSelect()
{
    // The upgrade gets the entry's text as built by entryText, not the firmware number.
    m_upgrade.FirmwareSelect(cmbFirmwareChoose->currentText());
}

void TformFirmwareUpgrade::btnUpgradeFirmwareClick()
{
    FirmwareUpgrade::Options options;
    // Unchecked means the paced transfer.
    options.transfer = chkFastTransfer->isChecked() ? BootloaderProtocol::Transfer::Fast
                                                    : BootloaderProtocol::Transfer::Paced;
    options.verify = chkVerify->isChecked();
    // The window stays usable (it repaints and moves) while the upgrade waits
    // for the pedal; a second click must not start another one, nor may the
    // choices change under it.
    lockControls(true);
    lblUpgradeStatus->clear();
    emit upgradeStarted();
    // Blocks until the run ends; meanwhile the callbacks set above move the bar and rewrite the
    // label.
    const FirmwareUpgrade::Result result = m_upgrade.upgrade(options);
    // Unlocking enables the button whatever its state was before; on failure the upgradeFailed
    // receivers run after this and may disable it again.
    lockControls(false);
    if (!result) {
        // The reason alone, or the reason, a space and the next step when there is one.
        lblUpgradeStatus->setText(result.nextStep().isEmpty() ? result.reason()
                                                              : result.reason() + QLatin1Char(' ') + result.nextStep());
        emit upgradeFailed(result);
        return;
    }
    // One upgrade per bootloader connected: the button waits for the next.
    btnUpgradeFirmware->setEnabled(false);
    // Cleared before hiding, so the next showing does not start with the last run's text.
    lblUpgradeStatus->clear();
    hide();
    emit upgradeCompleted();
}
