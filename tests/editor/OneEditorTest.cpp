// The two windows as one editor against the simulated pedal: closing the main
// window ends it (asking first about what is not on the pedal), the Window
// menu brings each window forward, a change the pedal did not take leaves the
// screen at once, Assign locks what it assigns, and settings that wait for a
// button are marked until it is pressed.

#include "EditorFixture.h"
#include "RecordingPedalDriver.h"

#include "app/EditorQuit.h"
#include "app/MainMenuBar.h"
#include "app/StatusLine.h"
#include "params/ControlReasons.h"
#include "params/PendingMarks.h"
#include "widgets/EditedMark.h"
#include "widgets/RotaryDial.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Address passed to live() to read Input Level from the pedal's working values; with
// StoredInputLevel planted in SetUp, live(InputLevelAt) equals StoredInputLevel only while no edit
// of Input Level has reached the pedal.
constexpr std::uint16_t InputLevelAt = 0x000A;  // in algorithm 0010
constexpr std::uint16_t DominantNotesCutAt = 0x001B;
constexpr std::uint32_t StoredInputLevel = 0x00600003;

class OneEditorTest : public EditorFixture {
protected:
    // Each test starts from a pedal holding StoredInputLevel and tuning 1, already read into the
    // windows by Request, with the prompt record emptied so only the test's own prompts count.
    void SetUp() override
    {
        EditorFixture::SetUp();
        // Planted before open() and Request, so the values the windows load come from here.
        driver.pedal().state().storedValues[slot::InputLevel] = StoredInputLevel;
        driver.pedal().state().tuningNumber = 1;
        // Set before open() so the editor opened next goes through the recorder, whose writes
        // parameterMessages() counts.
        activeDriver = &recorder;
        open();
        main->btnRequest->click();
        // Confirms the Request reached the pedal and loaded it, so later comparisons against
        // StoredInputLevel mean "nothing sent".
        ASSERT_EQ(live(InputLevelAt), StoredInputLevel);
        // Drops whatever opening and Request put in the prompt record, so tests compare only
        // against their own messages and questions.
        prompts.clearBoxes();
    }

    // The messages the pedal was sent so far.
    int parameterMessages() const { return int(recorder.writes.size()); }
    // One key press on the control: Up turns a dial one step, End turns it all the way.
    void key(QWidget *control, Qt::Key which) { QTest::keyClick(control, which); }
    // A button counts as marked when it owns an EditedMark that would show whenever the button
    // does; isVisibleTo ignores whether the window itself is on screen.
    bool buttonMarked(QPushButton *button) const
    {
        const auto *mark = button->findChild<EditedMark *>();
        return mark && mark->isVisibleTo(button);
    }
    // Wraps the fixture's driver; SetUp makes it the active driver, so every message to the pedal
    // is both recorded and carried out.
    RecordingPedalDriver recorder{driver};

    // Every top-level window now visible, counted to tell whether closing the main window ended
    // the editor.
    QList<QWidget *> visibleWindows() const
    {
        QList<QWidget *> shown;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible())
                shown << window;
        return shown;
    }
    // Chooses `entry` in the assignment list of control `control` (0 for Control I) and presses
    // Assign; a failing ASSERT here leaves only this helper, but the test is still marked failed.
    void assign(int control, int entry)
    {
        fx->assignLists[std::size_t(control)]->setCurrentIndex(entry);
        main->btnAssign->click();
        ASSERT_EQ(main->statusLine().text(), "Controls assigned");
    }
};

}  // namespace

// One way of closing the main window: the answer to the quit question and what should follow.
struct CloseCase {
    const char *name;
    // Otherwise an index into the three answers in the order checked below: 0 store and quit, 1
    // quit without storing, 2 cancel.
    int answer;  // -1: nothing edited, nothing to ask
    bool ends;
    bool stored;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const CloseCase &c, std::ostream *out)
{
    *out << c.name;
}

class ClosingTest : public OneEditorTest, public ::testing::WithParamInterface<CloseCase> {};

// When a question is expected, one dial step and tuning entry 2 give exactly the two items the
// question lists: one value edited and not stored, and the tuning.
TEST_P(ClosingTest, ClosingTheMainWindowEndsTheEditorAskingFirstAboutWhatIsNotStored)
{
    const CloseCase &c = GetParam();
    windows->formPrint->show();
    if (c.answer >= 0) {
        key(fx->dialInputLevel, Qt::Key_Up);
        fx->cmbGuitarTuning->setCurrentIndex(2);
        prompts.oneOfAnswers = {c.answer};
    }
    // Read before closing, so a store can be checked against the value the dial step produced.
    const std::uint32_t edited = fx->settings().value(slot::InputLevel);

    main->close();

    if (c.answer < 0) {
        EXPECT_TRUE(prompts.oneOfQuestions.isEmpty());
    } else {
        ASSERT_EQ(prompts.oneOfQuestions.size(), 1);
        EXPECT_EQ(prompts.oneOfQuestions.first(),
                  "Some changes are not on the pedal yet:\n• 1 value edited and not stored (Save Parameters)\n"
                  "• the tuning (Set Tuning)\n\nStore them on the pedal before quitting?");
        EXPECT_EQ(prompts.oneOfAnswerLists.last(),
                  QStringList({EditorQuit::StoreAndQuit, EditorQuit::QuitWithoutStoring, EditorQuit::Cancel}));
    }
    // Cancel keeps three windows: the main one, the parameter window and the Debug Console shown
    // at the start.
    if (c.ends)
        EXPECT_TRUE(visibleWindows().isEmpty()) << visibleWindows().size() << " windows left open";
    else
        EXPECT_EQ(visibleWindows().size(), 3) << "main, parameters and the Debug Console stay";
    const PedalState &pedal = settle();
    // Stored means both the edited Input Level and tuning 2 reached the pedal; otherwise it keeps
    // what SetUp planted.
    EXPECT_EQ(pedal.storedValues[slot::InputLevel], c.stored ? edited : StoredInputLevel);
    EXPECT_EQ(pedal.tuningNumber, c.stored ? 2 : 1);
}

// The generator names each instance after its case, as in
// Answers/ClosingTest.ClosingTheMainWindowEndsTheEditorAskingFirstAboutWhatIsNotStored/Cancel.
INSTANTIATE_TEST_SUITE_P(Answers, ClosingTest,
                         ::testing::Values(CloseCase{"NothingEdited", -1, true, false},
                                           CloseCase{"StoreAndQuit", 0, true, true},
                                           CloseCase{"QuitWithoutStoring", 1, true, false},
                                           CloseCase{"Cancel", 2, false, false}),
                         [](const ::testing::TestParamInfo<CloseCase> &info) { return std::string(info.param.name); });

// Store and Quit first asks "Save Parameters?"; declining it counts as a failed store, so both
// windows stay and the pedal keeps its stored value.
TEST_F(OneEditorTest, StoreAndQuitStaysOpenWhenTheStoreFails)
{
    key(fx->dialInputLevel, Qt::Key_Up);
    prompts.oneOfAnswers = {0};
    prompts.yesNoAnswers = {false};  // "Save Parameters?" declined
    main->close();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(fx->isVisible());
    EXPECT_EQ(settle().storedValues[slot::InputLevel], StoredInputLevel);
}

TEST_F(OneEditorTest, TheParameterWindowsCloseOnlyHidesItAndTheWindowMenuBringsEachBack)
{
    key(fx->dialInputLevel, Qt::Key_Up);
    fx->close();
    EXPECT_FALSE(fx->isVisible());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(prompts.oneOfQuestions.isEmpty()) << "nothing asked: the edits stay";

    auto *parameters = main->menuBar()->findChild<QAction *>("menuShowParameters");
    ASSERT_NE(parameters, nullptr);
    // The key sequence comes from MainMenuBar::ShowParametersKeys and works application-wide, so
    // it brings the parameter window back from any window of the editor.
    EXPECT_EQ(parameters->shortcut(), QKeySequence(QString::fromLatin1(MainMenuBar::ShowParametersKeys)));
    EXPECT_EQ(parameters->shortcutContext(), Qt::ApplicationShortcut);
    parameters->trigger();
    EXPECT_TRUE(fx->isVisible());
    // The trailing asterisk in the title shows the hidden window kept the unsaved dial step.
    EXPECT_EQ(fx->windowTitle(), "Sombrant MK3 0010 *") << "the same effect, its edits kept";

    auto *menu = main->menuBar()->findChild<QMenu *>("menuWindow");
    auto *console = main->menuBar()->findChild<QAction *>("menuShowDebugConsole");
    ASSERT_NE(console, nullptr);
    // Emitting aboutToShow runs the menu's refresh without opening it; the console item is shown
    // only while the Debug Console window is.
    emit menu->aboutToShow();
    EXPECT_FALSE(console->isVisible()) << "listed only while the console is open";
    windows->formPrint->show();
    emit menu->aboutToShow();
    EXPECT_TRUE(console->isVisible());
}

TEST_F(OneEditorTest, ARefusedChangeGoesBackOnScreenAndSendsNothing)
{
    // A tuning is chosen first, so the check box is refused for its lock and not for the missing
    // tuning the next test covers.
    fx->cmbGuitarTuning->setCurrentIndex(1);
    assign(0, 1);  // Input Level on Control I
    assign(2, 1);  // Dominant Notes Cut on Control III
    const int sent = parameterMessages();
    const int angle = fx->dialInputLevel->angle();

    key(fx->dialInputLevel, Qt::Key_End);
    EXPECT_EQ(fx->dialInputLevel->angle(), angle);
    fx->chkDominantNoteCut->click();
    EXPECT_FALSE(fx->chkDominantNoteCut->isChecked());

    EXPECT_EQ(prompts.messages, QStringList({TformFXsettings::AssignedLockMessage, TformFXsettings::AssignedLockMessage}));
    EXPECT_EQ(parameterMessages(), sent);
    EXPECT_EQ(live(InputLevelAt), StoredInputLevel);
    // The status line holds the reason for the last refusal, the check box on Control III.
    EXPECT_EQ(main->statusLine().text(), ControlReasons::assignedTo("Control III"));
    EXPECT_TRUE(fx->dialInputLevel->toolTip().contains(ControlReasons::assignedTo("Control I")));
}

// With no tuning chosen, ticking Dominant Notes Cut is refused: the box unticks, the message shows
// in a box and in the status line, and nothing is sent.
TEST_F(OneEditorTest, ATickWithoutATuningGoesBackAndSendsNothing)
{
    fx->cmbGuitarTuning->setCurrentIndex(0);
    const int sent = parameterMessages();
    fx->chkDominantNoteCut->click();
    EXPECT_FALSE(fx->chkDominantNoteCut->isChecked());
    EXPECT_EQ(prompts.messages, QStringList({TformFXsettings::NoTuningForCheckMessage}));
    EXPECT_EQ(parameterMessages(), sent);
    EXPECT_EQ(main->statusLine().text(), TformFXsettings::NoTuningForCheckMessage);

    // A list refused goes back to its entry before, not to the first.
    fx->cmbGuitarTuning->setCurrentIndex(1);
    // Traced: with tuning 1 the list moves to entry 2; with tuning back at 0, the move to entry 1
    // is refused and the list returns to 2, not to 0.
    fx->cmbAssignCtrlTRE->setCurrentIndex(2);
    fx->cmbGuitarTuning->setCurrentIndex(0);
    fx->cmbAssignCtrlTRE->setCurrentIndex(1);
    EXPECT_EQ(fx->cmbAssignCtrlTRE->currentIndex(), 2);
}

TEST_F(OneEditorTest, AChangeThePedalDidNotTakeGoesBackOnScreen)
{
    const int angle = fx->dialInputLevel->angle();
    // With the pedal gone the step cannot be sent, so the dial, the value and the edited flag all
    // stay as they were.
    driver.unplug();
    key(fx->dialInputLevel, Qt::Key_Up);
    EXPECT_EQ(fx->dialInputLevel->angle(), angle);
    EXPECT_EQ(fx->settings().value(slot::InputLevel), StoredInputLevel);
    EXPECT_FALSE(fx->edits().edited(slot::InputLevel));
}

// Assign alone changes the lock: no Request is needed between assigning, unassigning and turning
// the dial.
TEST_F(OneEditorTest, AssignLocksAndUnlocksWithoutARequest)
{
    assign(0, 1);
    int sent = parameterMessages();
    key(fx->dialInputLevel, Qt::Key_Up);
    EXPECT_EQ(parameterMessages(), sent) << "locked as soon as the pedal has the assignment";
    EXPECT_EQ(prompts.messages, QStringList({TformFXsettings::AssignedLockMessage}));

    assign(0, 0);
    prompts.clearBoxes();
    sent = parameterMessages();
    key(fx->dialInputLevel, Qt::Key_Up);
    EXPECT_EQ(parameterMessages(), sent + 1) << "and free again once it is taken off";
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_NE(live(InputLevelAt), StoredInputLevel);

    // Declined, nothing changes: the dial still sends.
    fx->cmbAssignCtrlUNO->setCurrentIndex(1);
    prompts.yesNoAnswers = {false};
    main->btnAssign->click();
    sent = parameterMessages();
    key(fx->dialInputLevel, Qt::Key_Up);
    EXPECT_EQ(parameterMessages(), sent + 1);
}

TEST_F(OneEditorTest, SettingsWaitingForTheirButtonAreMarkedUntilItIsPressed)
{
    using Group = PendingSettings::Group;
    const struct {
        const char *name;
        std::function<void()> change;
        // Pointer to a member of TformMain, read from the live main window at the start of each
        // case.
        QPushButton *TformMain::*button;
        Group group;
        // Fetches the changed control from the parameter window passed in, here fx.
        QWidget *(*control)(TformFXsettings *);
    } cases[] = {
        {"tuning", [this] { fx->cmbGuitarTuning->setCurrentIndex(3); }, &TformMain::btnSetTuning, Group::Tuning,
         [](TformFXsettings *w) -> QWidget * { return w->cmbGuitarTuning; }},
        {"semitones", [this] { fx->cmbSemitonesVariation->setCurrentIndex(0); }, &TformMain::btnSetTuning,
         Group::Tuning, [](TformFXsettings *w) -> QWidget * { return w->cmbSemitonesVariation; }},
        {"assignment", [this] { fx->cmbAssignCtrlDUE->setCurrentIndex(2); }, &TformMain::btnAssign,
         Group::Assignments, [](TformFXsettings *w) -> QWidget * { return w->cmbAssignCtrlDUE; }},
        {"footswitch", [this] { fx->chkChangePresetShortPress->click(); }, &TformMain::btnSetFootswitchMode,
         Group::Footswitch, [](TformFXsettings *w) -> QWidget * { return w->chkChangePresetShortPress; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QPushButton *button = main->*c.button;
        QWidget *control = c.control(fx);
        const QString waiting = PendingSettings::notSentText(c.group);
        EXPECT_FALSE(buttonMarked(button));
        c.change();
        EXPECT_TRUE(buttonMarked(button));
        EXPECT_TRUE(control->toolTip().contains(waiting)) << control->toolTip().toStdString();
        EXPECT_EQ(button->accessibleDescription(), waiting);
        EXPECT_TRUE(fx->pending().pending(c.group));
        // Only visible marks named pendingMark are counted, so exactly one dot must show beside
        // the changed control.
        int marks = 0;
        for (const EditedMark *mark : fx->findChildren<EditedMark *>())
            marks += mark->objectName().startsWith("pendingMark") && mark->isVisibleTo(fx) ? 1 : 0;
        EXPECT_EQ(marks, 1) << "one dot beside what changed";

        button->click();
        EXPECT_FALSE(buttonMarked(button));
        EXPECT_FALSE(control->toolTip().contains(waiting));
        EXPECT_FALSE(fx->pending().pending(c.group));
    }
    // The button presses in the loop sent the tuning and the Control II assignment to the pedal.
    const PedalState &pedal = settle();
    EXPECT_EQ(pedal.tuningNumber, 3);
    EXPECT_EQ(pedal.assigned[1], 1);
    // Set back by hand to what the pedal has, nothing is pending.
    fx->cmbGuitarTuning->setCurrentIndex(0);
    // The pedal now has tuning 3, so entry 0 differs and is marked; returning to 3 matches the
    // pedal and clears the mark without any button.
    EXPECT_TRUE(buttonMarked(main->btnSetTuning));
    fx->cmbGuitarTuning->setCurrentIndex(3);
    EXPECT_FALSE(buttonMarked(main->btnSetTuning));
}
