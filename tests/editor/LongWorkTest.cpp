// Long work against the simulated pedal: a backup, a restore and the Debug
// Console's EEPROM dump show how far they have come and hold both windows
// still, and nothing of another operation reaches the pedal between or
// inside their exchanges, whatever slips past the disabled controls.

#include "EditorFixture.h"
#include "RecordingPedalDriver.h"

#include "app/LongWorkLock.h"
#include "app/StatusLine.h"
#include "device/PedalBackup.h"
#include "device/Communication.h"
#include "devtools/DebugConsoleTools.h"
#include "widgets/RotaryDial.h"

#include <QToolTip>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QWheelEvent>

namespace {

constexpr std::uint16_t InputLevelAt = 0x000A;  // in algorithm 0010
constexpr std::uint32_t StoredInputLevel = 0x00600003;

// One look at the editor while the work ran: what the status line and the
// bar said, and whether the controls could be used.
struct Seen {
    int bar = 0;
    QString line;
    bool parameterWindow = false;
    bool dial = false;
    bool request = false;
    bool undo = false;
    bool consoleDump = false;
};

class LongWorkTest : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        driver.pedal().state().storedValues[slot::InputLevel] = StoredInputLevel;
        driver.pedal().state().tuningNumber = 1;
        activeDriver = &recorder;
        open();
        main->btnRequest->click();
        ASSERT_EQ(live(InputLevelAt), StoredInputLevel);
        // Something to undo, so that Undo is offered before and after.
        QTest::keyClick(fx->dialInputLevel, Qt::Key_Up);
        ASSERT_TRUE(undo()->isEnabled());
        liveBefore = live(InputLevelAt);
        ASSERT_NE(liveBefore, StoredInputLevel);
        prompts.clearBoxes();
        tools = windows->formPrint->findChild<DebugConsoleTools *>();
        ASSERT_NE(tools, nullptr);
        bar = main->longWork().progressBar();
        // Each step is looked at as the status line and the bar show it.
        const auto shown = windows->communication->onProgress;
        windows->communication->onProgress = [this, shown](const WorkProgress &progress) {
            shown(progress);
            seen.append(Seen{bar->value(), main->statusLine().text(), fx->isEnabled(), fx->dialInputLevel->isEnabled(),
                             main->btnRequest->isEnabled(), undo()->isEnabled(), tools->btnReadEEPROM->isEnabled()});
            if (onProgress)
                onProgress(bar->value());
        };
    }

    QAction *undo() const { return main->menuBar()->findChild<QAction *>(QStringLiteral("menuUndo")); }

    // What a user's hand and a timer would do in the middle of the work,
    // queued: it runs inside the work's next wait. The wheel and the key go
    // to a dial and the click to a switch, as the user gives them; the
    // timer sets them from code, past any disabled control.
    void meddle()
    {
        RotaryDial *dial = fx->dialInputLevel;
        const QPointF at = QPointF(dial->rect().center());
        QCoreApplication::postEvent(dial, new QWheelEvent(at, dial->mapToGlobal(at), QPoint(), QPoint(0, 120),
                                                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
        QCoreApplication::postEvent(dial, new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
        QTimer::singleShot(0, fx, [this] {
            QTest::mouseClick(fx->chkHighNoteCut, Qt::LeftButton);
            fx->dialInputLevel->setAngle(fx->dialInputLevel->angle() + 30);
            fx->chkHighNoteCut->setChecked(!fx->chkHighNoteCut->isChecked());
            fx->cmbVariableWavePitch->setCurrentIndex(3);
            main->btnRequest->click();
            tools->btnSend->click();
            undo()->trigger();
        });
        ++meddled;
    }

    // The writes that went out from `from` on.
    QList<QByteArray> writesSince(qsizetype from) const { return recorder.writes.mid(from); }

    // The bar rose step by step, each time with the line's per cent.
    void expectProgress(const QString &work) const
    {
        ASSERT_GE(seen.size(), 3) << "the bar moved";
        int last = -1;
        for (const Seen &s : seen) {
            EXPECT_GE(s.bar, last) << s.line.toStdString();
            last = s.bar;
            EXPECT_TRUE(s.line.startsWith(work + ": ")) << s.line.toStdString();
            EXPECT_TRUE(s.line.endsWith(QStringLiteral("… %1%").arg(s.bar))) << s.line.toStdString();
        }
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Seen &s) { return s.bar > 10 && s.bar < 90; }))
            << "seen in the middle, not only at the ends";
    }

    // Locked while it ran: the parameter window, its dial, the pedal
    // commands, undo and the console's dump.
    void expectLockedThroughout() const
    {
        for (const Seen &s : seen) {
            EXPECT_FALSE(s.parameterWindow) << s.line.toStdString();
            EXPECT_FALSE(s.dial) << s.line.toStdString();
            EXPECT_FALSE(s.request) << s.line.toStdString();
            EXPECT_FALSE(s.undo) << s.line.toStdString();
            EXPECT_FALSE(s.consoleDump) << s.line.toStdString();
        }
    }

    // Free again, as before, the bar gone.
    void expectUnlocked(bool pedalOpen) const
    {
        EXPECT_TRUE(fx->isEnabled());
        EXPECT_EQ(fx->dialInputLevel->isEnabled(), pedalOpen);
        EXPECT_EQ(main->btnRequest->isEnabled(), pedalOpen);
        EXPECT_EQ(main->menuConnect->isEnabled(), !pedalOpen);
        EXPECT_TRUE(undo()->isEnabled() || !pedalOpen);
        EXPECT_TRUE(tools->btnReadEEPROM->isEnabled());
        EXPECT_FALSE(bar->isVisible());
        EXPECT_FALSE(main->longWork().held());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }

    RecordingPedalDriver recorder{driver};
    DebugConsoleTools *tools = nullptr;
    QProgressBar *bar = nullptr;
    QList<Seen> seen;
    std::function<void(int)> onProgress;
    int meddled = 0;
    std::uint32_t liveBefore = 0;
};

QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

}  // namespace

// The wheel, a key, a click and a timer at work in the middle of each EEPROM
// read, and between them: the pedal is sent the backup's three requests and
// nothing else, the controls show what the pedal has, and the bar and the
// status line follow the reads to the end.
TEST_F(LongWorkTest, NothingButTheBackupReachesThePedalWhileItRuns)
{
    const int angle = fx->dialInputLevel->angle();
    const bool ticked = fx->chkHighNoteCut->isChecked();
    int block = 0;
    onProgress = [&](int value) {
        // In block 1, at the step to block 2, and in block 2.
        const int now = main->statusLine().text().contains("block 2 of 2") ? 2 : 1;
        if ((value == 20 && now == 1) || (now == 2 && block == 1) || value == 80)
            meddle();
        block = now;
    };
    const qsizetype before = recorder.writes.size();
    const QString path = PedalBackup::defaultFolder(documentsPath) + "/still.json";
    prompts.fileAnswers = {path};
    main->menuBackup->trigger();
    QCoreApplication::processEvents();

    ASSERT_EQ(meddled, 3);
    EXPECT_EQ(writesSince(before), QList<QByteArray>({bytes("0200"), bytes("0C5000003FFF"), bytes("0C5100003FFF")}));
    EXPECT_EQ(main->statusLine().text(), "Backup written to still.json");
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(fx->dialInputLevel->angle(), angle);
    EXPECT_EQ(fx->chkHighNoteCut->isChecked(), ticked);
    EXPECT_EQ(fx->settings().value(slot::InputLevel), liveBefore);
    EXPECT_EQ(live(InputLevelAt), liveBefore);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('\n').toStdString();

    expectProgress("Backup");
    expectLockedThroughout();
    const auto texts = [this](const char *part) {
        return std::count_if(seen.begin(), seen.end(), [part](const Seen &s) { return s.line.contains(part); });
    };
    EXPECT_GT(texts("Backup: reading EEPROM block 1 of 2… "), 10);
    EXPECT_GT(texts("Backup: reading EEPROM block 2 of 2… "), 10);
    EXPECT_EQ(seen.last().bar, 100);
    expectUnlocked(true);

    // Free again: the dial reaches the pedal.
    QTest::keyClick(fx->dialInputLevel, Qt::Key_Up);
    EXPECT_NE(live(InputLevelAt), liveBefore);
}

// Unplugged halfway through the first EEPROM: the backup fails, no file is
// written, and the lock lifts with the window disconnected.
TEST_F(LongWorkTest, AnUnplugMidBackupLiftsTheLock)
{
    onProgress = [&](int value) {
        if (value >= 30 && !driver.unplugged())
            driver.unplug();
    };
    const QString path = PedalBackup::defaultFolder(documentsPath) + "/cut.json";
    prompts.fileAnswers = {path};
    main->menuBackup->trigger();
    QCoreApplication::processEvents();

    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(main->statusLine().text(), StatusLine::GoneText);
    expectLockedThroughout();
    EXPECT_LT(seen.last().bar, 50);
    expectUnlocked(false);
}

// A restore tells each thing it writes back, and holds the editor as long.
TEST_F(LongWorkTest, ARestoreShowsWhatItWritesAndHoldsTheEditor)
{
    const QString path = PedalBackup::defaultFolder(documentsPath) + "/back.json";
    prompts.fileAnswers = {path};
    main->menuBackup->trigger();
    ASSERT_TRUE(QFileInfo::exists(path));
    seen.clear();
    onProgress = [&](int value) {
        if (value > 0 && meddled == 0)
            meddle();
    };
    const qsizetype before = recorder.writes.size();
    prompts.fileAnswers = {path};
    prompts.yesNoAnswers = {true};
    main->menuRestore->trigger();
    QCoreApplication::processEvents();

    EXPECT_EQ(main->statusLine().text(), "Restored from back.json");
    // Input Level goes out as the backup has it, never as the meddling set it.
    QString error;
    const std::optional<PedalBackup> backup = PedalBackup::readFile(path, &error);
    ASSERT_TRUE(backup);
    const QByteArray inputLevel =
        QByteArray::fromHex(QByteArray::number(backup->values[slot::InputLevel], 16).rightJustified(8, '0'));
    for (const QByteArray &write : writesSince(before)) {
        if (write.startsWith(bytes("01000A")))
            EXPECT_EQ(write, bytes("01000A") + inputLevel);
    }
    EXPECT_EQ(writesSince(before).count(bytes("0200")), 4) << "three reads of the restore and the window's own";
    expectProgress("Restore");
    expectLockedThroughout();
    QStringList steps;
    for (const Seen &s : seen)
        steps << s.line.section(QStringLiteral("… "), 0, 0);
    steps.removeDuplicates();
    EXPECT_EQ(steps, QStringList({"Restore: reading the pedal's status", "Restore: sending the values",
                                  "Restore: waiting for the pedal to take them", "Restore: storing the five values",
                                  "Restore: setting the tuning", "Restore: writing the assignments",
                                  "Restore: setting the footswitch mode", "Restore: checking what the pedal took"}));
    expectUnlocked(true);
}

// The Debug Console's dump: its progress in the main window, the editor held,
// and the status line as it was once the log has the bytes.
TEST_F(LongWorkTest, TheEepromDumpShowsItsProgressInTheMainWindow)
{
    main->statusLine().say(QStringLiteral("Before the dump"));
    tools->edtStartAddress->setText(QStringLiteral("0"));
    tools->edtEndAddress->setText(QStringLiteral("16383"));
    tools->cmbI2Caddr->setCurrentIndex(1);
    onProgress = [&](int value) {
        if (value >= 50 && meddled == 0)
            meddle();
    };
    const qsizetype before = recorder.writes.size();
    tools->btnReadEEPROM->click();
    QCoreApplication::processEvents();

    EXPECT_EQ(writesSince(before), QList<QByteArray>({bytes("0C5100003FFF")}));
    EXPECT_EQ(logLines().filter(QRegularExpression("^16383:    [0-9A-F]{2}$")).size(), 1);
    expectProgress("EEPROM dump");
    EXPECT_TRUE(seen.first().line.startsWith("EEPROM dump: reading addresses 0 to 16383 of device 51… "))
        << seen.first().line.toStdString();
    expectLockedThroughout();
    EXPECT_EQ(main->statusLine().text(), "Before the dump");
    expectUnlocked(true);
}

// A locked control says why it is locked.
TEST_F(LongWorkTest, ALockedControlSaysWhy)
{
    QString tip;
    onProgress = [&](int value) {
        if (value < 20 || !tip.isEmpty())
            return;
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), fx->dialInputLevel->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(fx->dialInputLevel, &help);
        tip = QToolTip::text();
    };
    prompts.fileAnswers = {PedalBackup::defaultFolder(documentsPath) + "/tip.json"};
    main->menuBackup->trigger();
    EXPECT_EQ(tip, LongWorkLock::reason("backup"));
}
