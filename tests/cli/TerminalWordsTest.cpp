// The tool says what to do in a terminal's words: every message text in
// core and in the tool that names one of the editor's menu items or buttons
// is put in the terminal's words by the tool's one table, and the tool's own
// output shows it.

#include "PedalSimProcess.h"
#include "ProgramRun.h"
#include "QtPrinters.h"
#include "SombrantTool.h"
#include "TerminalWords.h"
#include "device/Communication.h"
#include "device/DriverFailureWords.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A step in a window: a menu item or button named, or chosen, clicked or
// pressed.
const QRegularExpression WindowStep(QStringLiteral(
    R"re(\b(?:[Cc]hoose|[Cc]lick|[Pp]ress) [A-Z]|\b(?:Scan|Connect|Disconnect|Request|Upload Selected|Save Parameters|Update Now)\b)re"));

// Sources whose messages only the editor shows: the tool never starts an
// update.
const QStringList EditorOnly = {
    QStringLiteral("src/core/updates/UpdateLauncher.h"),
    QStringLiteral("src/core/updates/UpdateLauncher.cpp"),
    QStringLiteral("src/core/updates/UpdaterRefresh.h"),
    QStringLiteral("src/core/updates/UpdaterRefresh.cpp"),
};

struct Text {
    QString file;
    int line;
    QString text;
};

// Every string literal of a source, adjacent literals joined as the
// compiler joins them; comments, character literals and digit separators
// (20'000) skipped.
QList<Text> literals(const QString &file, const QString &code)
{
    QList<Text> found;
    const qsizetype n = code.size();
    auto at = [&](qsizetype i) { return i < n ? code.at(i) : QChar(); };
    auto lineOf = [&](qsizetype i) { return int(code.left(i).count(QLatin1Char('\n'))) + 1; };
    // The literal starting at i (its opening quote, or R of a raw one);
    // returns the index after it.
    auto literal = [&](qsizetype i, QString &text) {
        if (at(i) == QLatin1Char('R')) {
            const qsizetype open = code.indexOf(QLatin1Char('('), i);
            const QString end = QLatin1Char(')') + code.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const qsizetype close = code.indexOf(end, open);
            text += code.mid(open + 1, close - open - 1);
            return close + end.size();
        }
        for (++i; i < n && at(i) != QLatin1Char('"'); ++i) {
            if (at(i) == QLatin1Char('\\'))
                ++i;
            text += at(i);
        }
        return i + 1;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = at(i);
        if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('/')) {
            i = code.indexOf(QLatin1Char('\n'), i);
            if (i < 0)
                break;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = code.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                break;
            i = end + 2;
        } else if (c == QLatin1Char('\'')) {
            if (i > 0 && at(i - 1).isLetterOrNumber()) {
                ++i;  // a digit separator
                continue;
            }
            for (++i; i < n && at(i) != QLatin1Char('\''); ++i)
                if (at(i) == QLatin1Char('\\'))
                    ++i;
            ++i;
        } else if (c == QLatin1Char('"') || (c == QLatin1Char('R') && at(i + 1) == QLatin1Char('"')
                                              && (i == 0 || !at(i - 1).isLetterOrNumber()))) {
            const qsizetype start = i;
            QString text;
            i = literal(i, text);
            for (;;) {
                qsizetype next = i;
                while (next < n && at(next).isSpace())
                    ++next;
                if (at(next) != QLatin1Char('"'))
                    break;
                i = literal(next, text);
            }
            found.append({file, lineOf(start), text});
        } else {
            ++i;
        }
    }
    return found;
}

}  // namespace

TEST(TerminalWords, EveryMessageNamingAWindowStepIsPutInTheTerminalsWords)
{
    int sources = 0;
    int named = 0;
    for (QDirIterator it(QStringLiteral(":/sources"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QString file = path.mid(QStringLiteral(":/sources/").size());
        if (EditorOnly.contains(file))
            continue;
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path;
        ++sources;
        for (const Text &t : literals(file, QString::fromUtf8(in.readAll()))) {
            if (!WindowStep.match(t.text).hasMatch())
                continue;
            ++named;
            const QString words = TerminalWords::forTerminal(t.text);
            EXPECT_FALSE(WindowStep.match(words).hasMatch())
                << t.file << ":" << t.line << ": \"" << t.text << "\" is shown by the tool as \"" << words << "\"";
        }
    }
    // The sources travelled, and the scan finds the messages it is for.
    EXPECT_GT(sources, 100);
    EXPECT_GE(named, 10);
    // Each phrase of the table is the window's and becomes the terminal's.
    for (const TerminalWords::Phrase *p = TerminalWords::begin(); p != TerminalWords::end(); ++p) {
        EXPECT_TRUE(WindowStep.match(QLatin1String(p->window)).hasMatch()) << p->window;
        EXPECT_FALSE(WindowStep.match(QLatin1String(p->terminal)).hasMatch()) << p->terminal;
    }
}

TEST(TerminalWords, TheDriversWordsAndTheExchangesReadAsATerminalsSteps)
{
    struct Case {
        QString window;
        const char *terminal;
    };
    const Case cases[] = {
        {DriverFailureWords::forCall(QStringLiteral("Open_USB_Device_By_Serial_Number"), ft::DeviceNotFound),
         "The pedal was not found. Check that it is plugged in, then run sombrant list to see it and run the "
         "command again, with --serial if several are listed."},
        {DriverFailureWords::forCall(QStringLiteral("FT_SetBaudRate"), 7),
         "The pedal's line settings could not be made. Run the command again."},
        {QString::fromLatin1(DriverFailureWords::StoppedAnswering),
         "The pedal stopped answering. Check the USB cable and run the command again."},
        {QString::fromLatin1(Communication::GarbleAdvice),
         "Try again. If it happens again, unplug the pedal for a moment and run the command again."},
        // Words that name no window step stay as they are.
        {QStringLiteral("Connection to bootloader failed"), "Connection to bootloader failed"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TerminalWords::forTerminal(c.window), QString::fromLatin1(c.terminal)) << c.window;
}

// The tool's own output: a pedal that is not there, named with --serial.
TEST(TerminalWords, TheToolPrintsTheTerminalsSteps)
{
    Simulator sim({});
    ASSERT_FALSE(sim.path().isEmpty());
    const ProgramRun run = sombrant({"--port", sim.path(), "--serial", "NOPE", "status"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("run sombrant list")) << run.err.toStdString();
    EXPECT_FALSE(WindowStep.match(run.err).hasMatch()) << run.err.toStdString();
}
