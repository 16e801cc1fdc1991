// Several FTDI devices on the stand-in D2XX library (a guitarist's desk: an
// audio interface, the pedal, a MIDI cable): every serial number in the Info
// menu, the question at Connect with its choices, the choice remembered in
// the settings subfolder for the next start, and every byte going to the
// chosen device only, in upgrade mode too.

#include "EditorFixture.h"

#include "app/StatusLine.h"
#include "app/TformMain.h"
#include "device/Communication.h"
#include "device/DeviceConnection.h"
#include "firmware/TformFirmwareUpgrade.h"

#include <algorithm>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

struct Device {
    const char *serial;
    const char *description;
    const char *offered;  // as the question offers it
};

const Device kDesk[] = {
    {"A1B2", "Studio Rig Sub", "A1B2 \u2014 Studio Rig Sub"},
    {"PDL00002", "FT230X Basic UART", "PDL00002 \u2014 Sombrant MK3"},
    {"MIDI0003", "USB MIDI Cable", "MIDI0003 \u2014 USB MIDI Cable"},
};

class PedalChoiceTest : public EditorFixture {
protected:
    // The stand-in with the first `count` devices of the desk, and
    // `remembered` in the chosen-pedal file unless it is empty.
    void attach(int count, const QByteArray &remembered = {})
    {
        windows.reset();  // before the driver it uses goes
        useStandIn();
        for (int i = 0; i < count; ++i)
            fake.add(kDesk[i].serial, kDesk[i].description);
        if (!remembered.isEmpty()) {
            ASSERT_TRUE(QDir(documentsPath).mkpath("QUELM/Sombrant MK3"));
            QFile file(chosenPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(remembered);
        }
    }
    // Starts the editor afresh on the devices attached.
    void restart()
    {
        windows.reset();
        prompts = ScriptedPrompts();
        start();
    }
    TformMain &w() { return *windows->formMain; }

    QString chosenPath() const { return documentsPath + "/QUELM/Sombrant MK3/ChosenPedal.txt"; }
    QByteArray remembered() const
    {
        QFile file(chosenPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    // Info → Device Serial, line by line.
    QStringList serialLines()
    {
        QStringList lines;
        for (QAction *action : w().menuInfo->actions())
            if (action->objectName().startsWith("menuSerialNumber"))
                lines << action->text().remove('&');
        return lines;
    }
    // The serial numbers Connect opened, in order.
    QStringList opened() const
    {
        QStringList serials;
        for (const QString &line : fake.journal().filter(" FT_OpenEx "))
            serials << line.section(' ', 2, 2);
        return serials;
    }
    // What reached the device since the last look.
    // Looked at after every millisecond of an upgrade: the buffer is made
    // once, not cleared for each look.
    QByteArray sent(int device) const
    {
        if (m_txBuffer.isEmpty())
            m_txBuffer = QByteArray(1 << 20, '\0');
        const size_t taken = fake.takeTx(device, m_txBuffer.data(), size_t(m_txBuffer.size()));
        return QByteArray(m_txBuffer.constData(), qsizetype(std::min(taken, size_t(m_txBuffer.size()))));
    }
    mutable QByteArray m_txBuffer;
    static QStringList offered(int count)
    {
        QStringList texts;
        for (int i = 0; i < count; ++i)
            texts << QString::fromUtf8(kDesk[i].offered);
        return texts;
    }
};

}  // namespace

TEST_F(PedalChoiceTest, TheInfoMenuShowsEverySerialNumberOnALineOfItsOwn)
{
    struct Case {
        int devices;
        QByteArray remembered;
        const char *label;
    };
    const Case cases[] = {
        {1, {}, "Studio Rig Sub"},
        {2, {}, "2 devices found"},
        {3, {}, "3 devices found"},
        {3, "PDL00002", "Sombrant MK3"},
        {3, "GONE0009", "3 devices found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label + std::string(" ") + c.remembered.toStdString());
        attach(c.devices, c.remembered);
        restart();
        QStringList expected;
        for (int i = 0; i < c.devices; ++i)
            expected << QStringLiteral("Device Serial: ") + kDesk[i].serial;
        EXPECT_EQ(serialLines(), expected);
        EXPECT_EQ(w().lblDeviceName->text(), c.label);
        // Each line keeps a mnemonic of its own in the Info menu.
        QList<QKeySequence> keys;
        for (QAction *action : w().menuInfo->actions()) {
            const QKeySequence key = QKeySequence::mnemonic(action->text());
            EXPECT_FALSE(key.isEmpty()) << action->text().toStdString();
            EXPECT_FALSE(keys.contains(key)) << action->text().toStdString();
            keys << key;
        }
        EXPECT_TRUE(prompts.choiceQuestions.isEmpty()) << "nothing is asked before Connect";
        QFile::remove(chosenPath());
    }

    // Scan lists again: a device unplugged leaves the menu too.
    fake.reset();
    fake.add(kDesk[2].serial, kDesk[2].description);
    fake.add(kDesk[0].serial, kDesk[0].description);
    w().menuScan->trigger();
    EXPECT_EQ(serialLines(), QStringList({"Device Serial: MIDI0003", "Device Serial: A1B2"}));
    EXPECT_EQ(w().lblDeviceName->text(), "2 devices found");
}

// Connect asks which device, offering each by serial number and name, opens
// that one alone, and does not ask again at the next Connect.
TEST_F(PedalChoiceTest, ConnectAsksWhichDeviceAndSendsOnlyToTheChosenOne)
{
    struct Case {
        int devices;
        int pick;
        const char *label;
    };
    const Case cases[] = {
        {2, 1, "Sombrant MK3 connected"},
        {3, 1, "Sombrant MK3 connected"},
        {3, 0, "Studio Rig Sub connected"},
        {3, 2, "USB MIDI Cable connected"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.devices) + " devices, pick " + std::to_string(c.pick));
        attach(c.devices);
        restart();
        prompts.choiceAnswers = {c.pick};
        w().menuConnect->trigger();

        EXPECT_EQ(prompts.choiceQuestions, QStringList({DeviceConnection::ChooseQuestion}));
        ASSERT_EQ(prompts.choiceLists.size(), 1);
        EXPECT_EQ(prompts.choiceLists.first(), offered(c.devices));
        const QString chosen = kDesk[c.pick].serial;
        EXPECT_EQ(opened(), QStringList({chosen}));
        EXPECT_TRUE(w().pedalOpen());
        EXPECT_EQ(w().lblDeviceName->text(), c.label);
        EXPECT_EQ(remembered(), chosen.toLatin1());

        // The status request goes to the chosen device; the others hear nothing.
        w().btnRequest->click();
        EXPECT_TRUE(sent(c.pick).startsWith(QByteArray("\x02\x00", 2)));
        for (int i = 0; i < c.devices; ++i) {
            if (i != c.pick) {
                EXPECT_TRUE(sent(i).isEmpty()) << kDesk[i].serial;
            }
        }

        w().menuDisconnect->trigger();
        w().menuConnect->trigger();
        EXPECT_EQ(prompts.choiceQuestions.size(), 1) << "asked once";
        EXPECT_EQ(opened(), QStringList({chosen, chosen}));
        QFile::remove(chosenPath());
    }
}

// The choice is kept for the next start and used without asking while that
// device is attached; without it the editor asks again.
TEST_F(PedalChoiceTest, TheChoiceIsRememberedForTheNextStart)
{
    attach(3);
    restart();
    prompts.choiceAnswers = {1};
    w().menuConnect->trigger();
    ASSERT_EQ(opened(), QStringList({"PDL00002"}));

    attach(3);
    restart();
    EXPECT_EQ(w().lblDeviceName->text(), "Sombrant MK3");
    w().menuConnect->trigger();
    EXPECT_TRUE(prompts.choiceQuestions.isEmpty());
    EXPECT_EQ(opened(), QStringList({"PDL00002"}));

    // The pedal is not attached this time: asked again, among those that are.
    windows.reset();
    useStandIn();
    fake.add(kDesk[0].serial, kDesk[0].description);
    fake.add(kDesk[2].serial, kDesk[2].description);
    restart();
    prompts.choiceAnswers = {1};
    w().menuConnect->trigger();
    ASSERT_EQ(prompts.choiceLists.size(), 1);
    EXPECT_EQ(prompts.choiceLists.first(), QStringList({kDesk[0].offered, kDesk[2].offered}));
    EXPECT_EQ(opened(), QStringList({"MIDI0003"}));
    EXPECT_EQ(remembered(), "MIDI0003");
}

// Cancel at the question opens nothing and sends nothing, in upgrade mode
// too, and the status line says so.
TEST_F(PedalChoiceTest, CancelAtTheQuestionConnectsNothing)
{
    for (const bool upgradeMode : {false, true}) {
        SCOPED_TRACE(upgradeMode ? "upgrade mode" : "normal");
        attach(3);
        restart();
        if (upgradeMode)
            w().menuFirmwareUpgradeMode->trigger();
        w().menuConnect->trigger();  // no answer scripted: cancelled
        EXPECT_EQ(prompts.choiceQuestions.size(), 1);
        EXPECT_TRUE(opened().isEmpty());
        EXPECT_TRUE(fake.journal().filter(" FT_Write").isEmpty()) << fake.journal().join('\n').toStdString();
        EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(" | ").toStdString();
        EXPECT_EQ(w().statusLine().text(), DeviceConnection::NoneChosen);
        EXPECT_FALSE(w().pedalOpen());
        EXPECT_TRUE(w().menuConnect->isEnabled());
        EXPECT_TRUE(w().menuFirmwareUpgradeMode->isEnabled());
        EXPECT_EQ(remembered(), "<none>");
    }
}

// Upgrade mode: the synchronisation byte, the erase and every chunk go to
// the chosen device, behind which the simulated pedal's bootloader answers;
// the others would acknowledge just as readily, as any STM32 bootloader does.
TEST_F(PedalChoiceTest, UpgradeModeWritesOnlyToTheChosenDevice)
{
    attach(3);
    restart();
    PedalSetup setup;
    setup.bootloader = true;
    setup.firmwareVersion = 5;
    QString error;
    ASSERT_TRUE(driver.configure(setup, &error)) << error.toStdString();
    FtHandle pedal = 0;
    ASSERT_EQ(driver.openBySerialNumber(SimulatedPedalDriver::SerialNumber, pedal), ft::Ok);
    ASSERT_EQ(driver.setBaudRate(pedal, 115200), ft::Ok);
    ASSERT_EQ(driver.setDataCharacteristics(pedal, ft::Bits8, ft::StopBits1, ft::ParityNone), ft::Ok);
    QByteArray toPedal;
    clock.onAdvance = [&](std::int64_t now) {
        fake.setTime(now);
        for (int device = 0; device < 3; ++device) {
            const QByteArray got = sent(device);
            if (got.isEmpty())
                continue;
            if (device != 1) {
                ADD_FAILURE() << kDesk[device].serial << " was sent " << got.left(16).toHex().toStdString();
                fake.push(device, QByteArray("\x79", 1));
                continue;
            }
            toPedal += got;
            std::uint32_t written = 0;
            driver.write(pedal, reinterpret_cast<const std::uint8_t *>(got.constData()), std::uint32_t(got.size()),
                         written);
        }
        std::uint32_t waiting = 0;
        if (driver.getQueueStatus(pedal, waiting) == ft::Ok && waiting > 0) {
            QByteArray answer(int(waiting), '\0');
            std::uint32_t n = 0;
            driver.read(pedal, reinterpret_cast<std::uint8_t *>(answer.data()), waiting, n);
            fake.push(1, answer.left(int(n)));
        }
    };
    w().menuFirmwareUpgradeMode->trigger();
    prompts.choiceAnswers = {1};
    w().menuConnect->trigger();
    EXPECT_EQ(prompts.messages,
              QStringList({"Connection to bootloader succeeded, ready for firmware upgrade"}));
    ASSERT_TRUE(w().menuStartFirmwareUpgrade->isEnabled());
    EXPECT_TRUE(toPedal.startsWith('\x7F'));

    prompts.clearBoxes();
    w().menuStartFirmwareUpgrade->trigger();
    windows->formFirmwareUpgrade->upgrade().bytePause = [this] { clock.sleep(1); };
    windows->formFirmwareUpgrade->btnUpgradeFirmware->click();
    EXPECT_EQ(prompts.messages, QStringList({"Firmware Upgrade Complete, device will now restart"}));
    EXPECT_EQ(opened(), QStringList({"PDL00002"}));
    EXPECT_TRUE(sent(0).isEmpty());
    EXPECT_TRUE(sent(2).isEmpty());
}
