/*
 * Implements the scripted prompts: each call records its text and arguments in the public lists,
 * then takes the next answer off the matching deque, falling back to a fixed default once the
 * script runs out.
 */
#include "ScriptedPrompts.h"

void ScriptedPrompts::showMessage(const QString &text)
{
    messages << text;
    boxes << text;
    if (onMessage)
        onMessage(text);
}

void ScriptedPrompts::showFailure(const QString &text, const QString &detail)
{
    failures << text;
    details << detail;
    messages << text;
    // A failure appears in messages like any box, while boxes holds its text and detail joined by
    // a blank line.
    boxes << text + QStringLiteral("\n\n") + detail;
    if (onMessage)
        onMessage(text);
}

bool ScriptedPrompts::askYesNo(const QString &text)
{
    questions << text;
    if (yesNoAnswers.empty())
        return true;
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

int ScriptedPrompts::chooseOne(const QString &text, const QStringList &choices)
{
    choiceQuestions << text;
    choiceLists << choices;
    if (choiceAnswers.empty())
        return -1;
    const int answer = choiceAnswers.front();
    choiceAnswers.pop_front();
    return answer;
}

int ScriptedPrompts::askOneOf(const QString &text, const QStringList &answers)
{
    oneOfQuestions << text;
    oneOfAnswerLists << answers;
    // The default picks the last button; with an empty answers list it returns -1.
    if (oneOfAnswers.empty())
        return int(answers.size()) - 1;
    const int answer = oneOfAnswers.front();
    oneOfAnswers.pop_front();
    return answer;
}

QString ScriptedPrompts::openFileName(const QString &caption, const QString &folder,
                                      const QString &filter, const FileDialogExtras &extras)
{
    dialogFolders << folder;
    dialogCaptions << caption;
    dialogFilters << filter;
    dialogExtras << extras;
    if (fileAnswers.empty())
        return {};
    QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

QString ScriptedPrompts::saveFileName(const QString &caption, const QString &folder,
                                      const QString &filter, const FileDialogExtras &extras)
{
    // Save dialogs share the open dialog's records and fileAnswers queue, so tests script both
    // kinds in one order.
    return openFileName(caption, folder, filter, extras);
}
