// The real boxes: a failure warns, with the plain words first and the
// driver's words below them; any box shows the ordinary pointer, though a
// wait for the pedal set the busy one, and the busy one is back after it. A
// choice lists its answers and gives the one picked; a question's buttons
// give theirs.

#include "QtPrinters.h"
#include "app/WidgetPrompts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMap>
#include <QPushButton>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Seen {
    bool shown = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QString detail;
    bool busyPointer = true;
};

// Shows a box through `show` and reads it while it waits for the user.
Seen whileShown(const std::function<void()> &show)
{
    Seen seen;
    QTimer::singleShot(0, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.shown = true;
        seen.icon = box->icon();
        seen.text = box->text();
        seen.detail = box->informativeText();
        seen.busyPointer = QGuiApplication::overrideCursor() != nullptr;
        box->done(QMessageBox::Ok);
    });
    show();
    return seen;
}

}  // namespace

TEST(WidgetPromptsTest, AFailureWarnsInPlainWordsWithTheDriversBelowAndTheOrdinaryPointer)
{
    WidgetPrompts prompts;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    const Seen failure = whileShown([&] {
        prompts.showFailure("The pedal stopped answering. Check the USB cable and choose Connect again.",
                            "FT_Read - General IO error...");
    });
    ASSERT_TRUE(failure.shown);
    EXPECT_EQ(failure.icon, QMessageBox::Warning);
    EXPECT_EQ(failure.text, "The pedal stopped answering. Check the USB cable and choose Connect again.");
    EXPECT_EQ(failure.detail, "FT_Read - General IO error...");
    EXPECT_FALSE(failure.busyPointer);

    const Seen message = whileShown([&] { prompts.showMessage("Firmware Upgrade Complete, device will now restart"); });
    ASSERT_TRUE(message.shown);
    EXPECT_EQ(message.icon, QMessageBox::Information);
    EXPECT_FALSE(message.busyPointer) << "the pointer over its OK button is the ordinary one";

    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr) << "the wait's pointer is back";
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The choice box: the question above every answer in a list, the first one
// highlighted; OK gives the highlighted answer's index, Cancel -1.
TEST(WidgetPromptsTest, AChoiceListsEveryAnswerAndGivesTheOnePicked)
{
    const QStringList choices{"A1B2 \u2014 Studio Rig Sub", "PDL00002 \u2014 Sombrant MK3",
                              "MIDI0003 \u2014 USB MIDI Cable"};
    struct Case {
        int highlight;  // -1: left as shown
        QDialogButtonBox::StandardButton button;
        int answer;
    };
    const Case cases[] = {
        {-1, QDialogButtonBox::Ok, 0},
        {1, QDialogButtonBox::Ok, 1},
        {2, QDialogButtonBox::Ok, 2},
        {2, QDialogButtonBox::Cancel, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.highlight);
        WidgetPrompts prompts;
        QString question;
        QStringList listed;
        QTimer::singleShot(0, [&] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box)
                return;
            auto *label = box->findChild<QLabel *>();
            question = label ? label->text() : QString();
            auto *list = box->findChild<QListView *>();
            if (list) {
                for (int row = 0; row < list->model()->rowCount(); ++row)
                    listed << list->model()->index(row, 0).data().toString();
                if (c.highlight >= 0)
                    list->setCurrentIndex(list->model()->index(c.highlight, 0));
            }
            box->findChild<QDialogButtonBox *>()->button(c.button)->click();
        });
        EXPECT_EQ(prompts.chooseOne("Which one is the pedal?", choices), c.answer);
        EXPECT_EQ(question, "Which one is the pedal?");
        EXPECT_EQ(listed, choices);
    }
}

// A question with buttons: one per answer in the order given, the first the
// default; the one pressed gives its index, Escape the last (the way out).
TEST(WidgetPromptsTest, AQuestionOffersItsAnswersAsButtonsAndEscapeTakesTheWayOut)
{
    const QStringList answers{"Store and quit", "Quit without storing", "Cancel"};
    WidgetPrompts prompts;
    for (int pressed : {0, 1, -1}) {
        SCOPED_TRACE(pressed);
        QStringList captions;
        QString defaultCaption;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QAbstractButton *button : box->findChild<QDialogButtonBox *>()->buttons())
                captions << button->text();
            defaultCaption = box->defaultButton() ? box->defaultButton()->text() : QString();
            if (pressed < 0) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &escape);
            } else {
                for (QAbstractButton *button : box->buttons())
                    if (button->text() == answers.at(pressed))
                        button->click();
            }
        });
        const int answer = prompts.askOneOf("Some changes are not on the pedal yet.", answers);
        EXPECT_EQ(answer, pressed < 0 ? 2 : pressed);
        captions.sort();
        QStringList expected = answers;
        expected.sort();
        EXPECT_EQ(captions, expected);
        EXPECT_EQ(defaultCaption, "Store and quit");
    }
}

// Two folders of one name offered beside a save dialog: the sidebar calls
// them as told, so they can be told apart, and the name offered is in the
// name field, in the folder the dialog starts in.
TEST(WidgetPromptsTest, AFileDialogNamesItsSidebarEntriesAndOffersTheSuggestedName)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString newer = root.filePath("new/Preset");
    const QString older = root.filePath("old/Preset");
    ASSERT_TRUE(QDir().mkpath(newer) && QDir().mkpath(older));
    const FileDialogExtras extras{
        "txt", {newer, older}, {"Presets", "Older presets"}, "sombrant_mk3_backup_2026-12-13.json"};

    // The sidebar's entries for the two folders, by folder. (The dialog
    // keeps the entries of earlier dialogs too.)
    QMap<QString, QString> entries;
    QStringList chosen;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Read after the folders' own names have come in from the disk.
        QTest::qWait(200);
        if (auto *sidebar = dialog->findChild<QListView *>("sidebar")) {
            for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
                const QModelIndex entry = sidebar->model()->index(row, 0);
                const QString folder = QDir::cleanPath(entry.data(Qt::UserRole + 1).toUrl().toLocalFile());
                if (folder == newer || folder == older)
                    entries.insert(folder, entry.data().toString());
            }
        }
        chosen = dialog->selectedFiles();
        dialog->reject();
    });
    WidgetPrompts prompts;
    EXPECT_EQ(prompts.saveFileName("Save", newer, "Preset files (*.txt)|*.txt", extras), "");
    EXPECT_EQ(entries, (QMap<QString, QString>{{newer, "Presets"}, {older, "Older presets"}}));
    EXPECT_EQ(chosen, QStringList({QDir(newer).filePath("sombrant_mk3_backup_2026-12-13.json")}));
}
