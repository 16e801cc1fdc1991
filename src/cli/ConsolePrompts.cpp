/*
 * Messages and failures go to standard error in the terminal's words, and each is also kept in
 * `messages`. Yes/No questions are settled by m_confirmation: Given answers Yes, AskAtTerminal
 * reads a line from standard input, and Refused answers No. Log lines reach standard error only
 * when m_verbose is set.
 */
#include "ConsolePrompts.h"
#include "TerminalWords.h"

#include <QtGlobal>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {
// Prints the text unchanged, since callers pass it already in the terminal's words. The flush
// shows each line as it is written, even when standard error is buffered.
void printError(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}
}  // namespace

bool ConsolePrompts::standardInputIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stdin)) != 0;
#else
    return ::isatty(STDIN_FILENO) != 0;
#endif
}

void ConsolePrompts::showMessage(const QString &text)
{
    const QString words = TerminalWords::forTerminal(text);
    messages << words;
    printError(words);
}

void ConsolePrompts::showFailure(const QString &text, const QString &detail)
{
    showMessage(text);
    if (!detail.isEmpty())
        showMessage(detail);
}

// The question is put in the terminal's words once, before any branch. With Given, the question
// reaches standard error only when verbose. Refused, and any value that falls out of the switch,
// marks m_unanswered and always prints the question with its No.
bool ConsolePrompts::askYesNo(const QString &question)
{
    const QString text = TerminalWords::forTerminal(question);
    switch (m_confirmation) {
    case Confirmation::Given:
        PrintToConsole(text + QStringLiteral(" [--yes]"));
        return true;
    case Confirmation::AskAtTerminal: {
        std::fprintf(stderr, "%s [y/N] ", text.toLocal8Bit().constData());
        std::fflush(stderr);
        // The buffer holds up to 255 characters; a longer answer leaves the rest unread on
        // standard input.
        char line[256] = {};
        // The end of input, like any answer but y or yes, is No.
        if (!std::fgets(line, sizeof line, stdin))
            return false;
        // Trimming drops the newline and any spaces, so " Yes\n" counts as yes.
        const QString answer = QString::fromLocal8Bit(line).trimmed();
        return answer.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0
               || answer.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    }
    case Confirmation::Refused:
        break;
    }
    m_unanswered = true;
    printError(text + QStringLiteral(" [answered No]"));
    return false;
}

// The log side of the prompts: without m_verbose, every log line is dropped.
void ConsolePrompts::PrintToConsole(const QString &text)
{
    if (m_verbose)
        printError(text);
}

void ConsolePrompts::AppendConsoleLine(const QString &text)
{
    PrintToConsole(text);
}
