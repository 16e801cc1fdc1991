// The way to a firmware upgrade, walked as a guitarist walks it against the
// simulated pedal: the boxes' steps followed item by item through the real
// menus, a pedal found in its bootloader without Upgrade Mode, and an upgrade
// that stops (a NACK, an unplug) saying what the pedal holds and what to do,
// then completing without the editor being started again.

#include "EditorFixture.h"
#include "RecordingPedalDriver.h"

#include "app/StatusLine.h"
#include "device/Communication.h"
#include "firmware/TformFirmwareUpgrade.h"
#include "firmware/UpgradeGuide.h"
#include "widgets/OnOffSwitch.h"
#include "widgets/RotaryDial.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <functional>

namespace {

constexpr const char *Required = "A firmware upgrade is required. Upgrade to Firmware 8";
constexpr const char *BootloaderReady = "Connection to bootloader succeeded, ready for firmware upgrade";
constexpr const char *Complete = "Firmware Upgrade Complete, device will now restart";
// Bootloader frames from power-up: 1 the sync of Connect, 2 Get ID, 3-4 the
// erase, then three a chunk: chunk 0's address is frame 6.
constexpr const char *Chunk0AddressRefused = "nack=6";

class UpgradePathTest : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        activeDriver = &recorder;
    }

    // Powers the simulated pedal up: in its bootloader, or running firmware `version`.
    void powerUp(bool bootloader, int version, const QStringList &faults = {})
    {
        PedalSetup setup;
        setup.bootloader = bootloader;
        setup.firmwareVersion = version;
        setup.faults = faults;
        QString error;
        ASSERT_TRUE(driver.configure(setup, &error)) << error.toStdString();
    }

    // The item of the main window's menu bar that reads as `menu` → `item`.
    QAction *menuItem(const QString &menu, const QString &item) const
    {
        auto plain = [](QString text) { return text.remove(QLatin1Char('&')); };
        for (QAction *title : main->menuBar()->actions()) {
            if (!title->menu() || plain(title->text()) != menu)
                continue;
            for (QAction *action : title->menu()->actions())
                if (plain(action->text()) == item)
                    return action;
        }
        return nullptr;
    }

    // Does what each numbered step of a box says: "Menu → Item" through the
    // menus, which must offer it then; a step in words by `byHand`. Returns
    // the menu paths followed.
    QStringList followSteps(const QString &box, const std::function<void(const QString &)> &byHand)
    {
        static const QRegularExpression step(QStringLiteral("^\\d+\\. (.+)$"));
        static const QRegularExpression path(QStringLiteral("^(.+) → (.+)$"));
        QStringList followed;
        for (const QString &line : box.split(QLatin1Char('\n'))) {
            const auto s = step.match(line);
            if (!s.hasMatch())
                continue;
            const auto p = path.match(s.captured(1));
            if (!p.hasMatch()) {
                byHand(s.captured(1));
                continue;
            }
            QAction *action = menuItem(p.captured(1), p.captured(2));
            EXPECT_NE(action, nullptr) << "no menu item " << line.toStdString();
            if (!action)
                continue;
            EXPECT_TRUE(action->isEnabled()) << line.toStdString() << " is offered: " << action->toolTip().toStdString();
            action->trigger();
            followed << s.captured(1);
        }
        return followed;
    }

    TformFirmwareUpgrade &upgradeWindow() { return *windows->formFirmwareUpgrade; }
    std::uint8_t versionByte()
    {
        return std::uint8_t(driver.pedal().state().flash.at(int(PedalDevice::VersionByteAddress - PedalState::FlashBase)));
    }
    QString statusLine() const { return main->statusLine().text(); }

    RecordingPedalDriver recorder{driver};
};

}  // namespace

TEST_F(UpgradePathTest, FromRequiredThroughAFailureToANewFirmwareWithoutRestarting)
{
    powerUp(false, 5);
    open();
    prompts.yesNoAnswers.push_back(false);  // no backup first
    main->btnRequest->click();
    ASSERT_FALSE(prompts.messages.isEmpty());
    const QString required = prompts.messages.first();
    EXPECT_TRUE(required.startsWith(QString::fromLatin1(Required) + "\n\n")) << required.toStdString();

    // While connected, Upgrade Mode is not offered, and says why.
    QAction *mode = main->menuFirmwareUpgradeMode;
    EXPECT_FALSE(mode->isEnabled());
    EXPECT_TRUE(mode->toolTip().contains("Disconnect")) << mode->toolTip().toStdString();

    prompts.clearBoxes();
    QStringList byHand;
    const QStringList followed = followSteps(required, [&](const QString &words) {
        byHand << words;
        // The pedal is started in its bootloader; the chunk 0 address will be refused.
        powerUp(true, 5, {Chunk0AddressRefused});
    });
    EXPECT_EQ(followed, QStringList({"Connection → Disconnect", "Firmware Upgrade → Upgrade Mode",
                                     "Connection → Connect", "Firmware Upgrade → Start Firmware Upgrade"}));
    EXPECT_EQ(byHand.size(), 1);
    EXPECT_EQ(prompts.messages, QStringList({BootloaderReady}));
    ASSERT_TRUE(upgradeWindow().isVisible());
    upgradeWindow().upgrade().bytePause = [this] { clock.sleep(1); };

    // The first run stops at the refused address: nothing is sent after the NACK.
    prompts.clearBoxes();
    upgradeWindow().btnUpgradeFirmware->click();
    ASSERT_EQ(prompts.failures.size(), 1);
    EXPECT_EQ(prompts.failures.first(),
              QString::fromUtf8(UpgradeGuide::Incomplete) + " " + QString::fromUtf8(UpgradeGuide::StepAgain));
    EXPECT_EQ(prompts.details, QStringList({"Firmware upgrade failed: no acknowledge for the address of chunk 0 at 0x08000000"}));
    EXPECT_EQ(recorder.writes.last(), QByteArray::fromHex("08")) << "the address's checksum, and nothing after it";
    EXPECT_EQ(statusLine(), "Firmware incomplete. " + QString::fromUtf8(UpgradeGuide::StepAgain));
    EXPECT_TRUE(upgradeWindow().lblUpgradeStatus->text().contains("incomplete"));
    EXPECT_TRUE(upgradeWindow().btnUpgradeFirmware->isEnabled());
    EXPECT_EQ(driver.pedal().mode(), PedalDevice::Mode::Bootloader);

    // The bootloader now takes every frame: the same button completes it.
    driver.pedal().faults() = PedalFaults{};
    prompts.clearBoxes();
    upgradeWindow().btnUpgradeFirmware->click();
    EXPECT_EQ(prompts.messages, QStringList({Complete}));
    EXPECT_EQ(versionByte(), 8);
    EXPECT_EQ(statusLine(), "Firmware upgraded: press Request to read the new version.");

    prompts.clearBoxes();
    main->btnRequest->click();
    EXPECT_EQ(main->lblFirmwareVersion->text(), "Device Firmware: 08");
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(" | ").toStdString();

    // Disconnected again, Upgrade Mode (cleared by the upgrade) is offered again.
    main->menuDisconnect->trigger();
    EXPECT_TRUE(mode->isEnabled());
    EXPECT_FALSE(mode->isChecked());
}

// While the upgrade writes, both windows hold still and say how far it is.
TEST_F(UpgradePathTest, TheUpgradeShowsProgressAndLocksBothWindows)
{
    powerUp(true, 5);
    open(false);
    main->menuFirmwareUpgradeMode->trigger();
    main->menuConnect->trigger();
    ASSERT_EQ(prompts.messages, QStringList({BootloaderReady}));
    EXPECT_FALSE(fx->dialInputLevel->isEnabled()) << "nothing is sent into the bootloader";
    main->menuStartFirmwareUpgrade->trigger();
    TformFirmwareUpgrade &f = upgradeWindow();
    f.upgrade().bytePause = [this] { clock.sleep(1); };

    QStringList enabled;
    QString line;
    QString label;
    int bar = -1;
    bool rawTried = false;
    bool rawWritten = false;
    QObject::connect(f.ProgressBar1, &QProgressBar::valueChanged, [&](int v) {
        if (v != 72)
            return;
        line = statusLine();
        label = f.lblUpgradeStatus->text();
        auto sayIfEnabled = [&](QWidget *control) {
            if (control->isEnabled())
                enabled << control->objectName();
        };
        for (QWidget *control : QList<QWidget *>{fx->dialInputLevel, fx->chkHighNoteCut, fx->cmbGuitarTuning, f.cmbFirmwareChoose,
                                                 f.btnUpgradeFirmware, f.chkFastTransfer, f.chkVerify,
                                                 main->btnRequest})
            sayIfEnabled(control);
        if (main->menuFirmwareUpgradeMode->isEnabled() || main->menuDisconnect->isEnabled())
            enabled << "the Firmware Upgrade or Connection menu";
        // An effect clicked now must not bring the parameter window's controls back.
        main->effetto_cliccato(0);
        if (fx->dialInputLevel->isEnabled())
            enabled << "dialInputLevel after an effect click";
        const int written = int(recorder.writes.size());
        QTest::keyClick(fx->dialInputLevel, Qt::Key_Up);
        if (recorder.writes.size() != written)
            enabled << "a key on the dial reached the pedal";
        // A raw message, as the Debug Console's Send would make it, run
        // inside one of the upgrade's waits for an ACK.
        QTimer::singleShot(0, [&] {
            const qsizetype before = recorder.writes.size();
            main->communication().send_message(QStringLiteral("0200"), 2, false);
            rawWritten = recorder.writes.size() != before;
            rawTried = true;
        });
        bar = main->findChild<QProgressBar *>(QStringLiteral("barLongWork"))->value();
    });
    prompts.clearBoxes();
    f.btnUpgradeFirmware->click();
    EXPECT_EQ(prompts.messages, QStringList({Complete}));
    EXPECT_TRUE(enabled.isEmpty()) << enabled.join(' ').toStdString();
    EXPECT_EQ(line, "Firmware upgrade: writing chunk 72 of 199 at 0x08004700… 35%");
    EXPECT_EQ(bar, 35);
    EXPECT_TRUE(rawTried);
    EXPECT_FALSE(rawWritten) << "a raw message reached the bootloader";
    EXPECT_EQ(label, "35%: writing chunk 72 of 199 at 0x08004700");
    // After it, the pedal runs its firmware and the parameters are live again.
    EXPECT_TRUE(fx->dialInputLevel->isEnabled());
    EXPECT_TRUE(f.cmbFirmwareChoose->isEnabled());
}

// A pedal already in its bootloader, connected without Upgrade Mode, is told
// apart by its answers, and the box says what to choose; a silent firmware
// is still "No reply from the pedal".
TEST_F(UpgradePathTest, ABootloaderConnectedWithoutUpgradeModeIsRecognised)
{
    struct Case {
        const char *what;
        bool bootloader;
        bool synchronisedBefore;  // in its command phase, from an earlier Connect
        QStringList faults;
        QByteArray probes;        // what followed the status request
        const char *evidence;
    };
    const Case cases[] = {
        {"fresh from reset", true, false, {}, QByteArray::fromHex("7F"),
         "The bootloader answered: no answer to the status request 02 00, 0x7F answered by ACK 0x79"},
        {"in its command phase", true, true, {}, QByteArray::fromHex("7F"), nullptr},
        {"a silent firmware", false, false, {"silent"}, QByteArray::fromHex("7F80"), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        powerUp(c.bootloader, 5, c.faults);
        open(false);
        if (c.synchronisedBefore) {
            main->menuFirmwareUpgradeMode->trigger();
            main->menuConnect->trigger();
            main->menuDisconnect->trigger();
            main->menuFirmwareUpgradeMode->trigger();
            ASSERT_FALSE(main->communication().firmware_upgrade_mode);
        }
        main->menuConnect->trigger();
        prompts.clearBoxes();
        recorder.writes.clear();
        main->btnRequest->click();
        ASSERT_EQ(prompts.failures.size(), 1) << prompts.messages.join(" | ").toStdString();
        const QString box = prompts.failures.first();
        if (!c.bootloader) {
            EXPECT_EQ(box, "No reply from the pedal");
            EXPECT_EQ(recorder.sent(), QByteArray::fromHex("0200") + c.probes);
            EXPECT_NE(statusLine(), QString::fromUtf8(StatusLine::BootloaderFound));
        } else {
            EXPECT_TRUE(box.startsWith(QString::fromUtf8(UpgradeGuide::FoundBootloader))) << box.toStdString();
            EXPECT_TRUE(box.endsWith(QString::fromUtf8(UpgradeGuide::StepsFromBootloader))) << box.toStdString();
            EXPECT_TRUE(recorder.sent().startsWith(QByteArray::fromHex("0200") + c.probes)) << recorder.sent().toHex().toStdString();
            if (c.evidence)
                EXPECT_EQ(prompts.details, QStringList({c.evidence}));
            EXPECT_EQ(statusLine(), QString::fromUtf8(StatusLine::BootloaderFound));
            // The steps of the box lead to the upgrade window.
            prompts.clearBoxes();
            followSteps(box, [](const QString &words) { ADD_FAILURE() << words.toStdString(); });
            EXPECT_EQ(prompts.messages, QStringList({BootloaderReady}));
            EXPECT_TRUE(upgradeWindow().isVisible());
            upgradeWindow().hide();
        }
        if (main->pedalOpen())
            main->menuDisconnect->trigger();
        windows.reset();
    }
}

// An upgrade cut off by an unplug: the driver's one box, then the window and
// the status line say the firmware is incomplete and what to do.
TEST_F(UpgradePathTest, AnUnplugMidUpgradeSaysTheFirmwareIsIncomplete)
{
    powerUp(true, 5);
    open(false);
    main->menuFirmwareUpgradeMode->trigger();
    main->menuConnect->trigger();
    main->menuStartFirmwareUpgrade->trigger();
    TformFirmwareUpgrade &f = upgradeWindow();
    f.upgrade().bytePause = [this] { clock.sleep(1); };
    QObject::connect(f.ProgressBar1, &QProgressBar::valueChanged, [&](int v) {
        if (v == 71)
            driver.unplug();
    });
    prompts.clearBoxes();
    f.btnUpgradeFirmware->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.messages,
              QStringList({"The pedal stopped answering. Check the USB cable and choose Connect again."}));
    const QString incomplete =
        QString::fromUtf8(UpgradeGuide::CutOff) + " " + QString::fromUtf8(UpgradeGuide::StepsAfterUnplug);
    EXPECT_EQ(f.lblUpgradeStatus->text(), incomplete);
    EXPECT_EQ(statusLine(), "Firmware incomplete. " + QString::fromUtf8(UpgradeGuide::StepsAfterUnplug));
    EXPECT_FALSE(f.btnUpgradeFirmware->isEnabled());
    // Upgrade Mode stays chosen for the next Connect, and may be changed.
    EXPECT_TRUE(main->menuFirmwareUpgradeMode->isChecked());
    EXPECT_TRUE(main->menuFirmwareUpgradeMode->isEnabled());
}
