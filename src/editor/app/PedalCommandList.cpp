/*
 * Keeps the window's pedal commands in one list, each with an Off/On/Keep rule and an optional
 * reason per stage. enterStage applies the stage's rule and rewrites each tool tip so an off
 * command also says why. lock and unlock nest through a counter; the first lock saves each
 * command's state and disables it, and the last unlock puts it back. Entries whose object was
 * deleted are skipped, as the QPointer then reads null.
 */
#include "app/PedalCommandList.h"

#include <QVariant>

void PedalCommandList::add(QObject *command, const Rule &rule, const Reasons &reasons)
{
    // An action with no tool tip of its own answers with its text.
    const QString toolTip = command->property("toolTip").toString();
    // Mnemonic '&' markers are stripped so "&Connect" matches a default tip of "Connect"; such a
    // tip is stored empty, so an off command's tip is just its reason.
    const QString text = command->property("text").toString().remove(QLatin1Char('&'));
    m_entries.append({command, rule, reasons, toolTip == text ? QString() : toolTip, false});
}

QString PedalCommandList::whyOff(Stage stage)
{
    switch (stage) {
    case Stage::Closed:
        return QStringLiteral("No pedal is connected: choose Connection → Connect.");
    case Stage::Open:
        return QStringLiteral("Press Request first: the pedal's settings have not been read yet.");
    case Stage::Bootloader:
        return QStringLiteral("The pedal runs its bootloader: upgrade its firmware first.");
    case Stage::StatusRead:
        break;
    }
    return {};
}

void PedalCommandList::enterStage(Stage stage)
{
    // Stage values index the rule and reason arrays: Closed is 0 and StatusRead is 3.
    const auto at = std::size_t(stage);
    for (Entry &entry : m_entries) {
        if (!entry.command)
            continue;
        const Enabled enabled = entry.rule[at];
        if (enabled != Enabled::Keep) {
            // Setting "enabled" now would be undone by unlock; saving it here makes the stage take
            // effect when the last lock lifts.
            if (m_locks > 0)
                entry.enabledBeforeLock = enabled == Enabled::On;
            else
                entry.command->setProperty("enabled", enabled == Enabled::On);
        }
        // Kept off or turned off, it says why at this stage.
        QString tip = entry.toolTip;
        const bool on = m_locks > 0 ? entry.enabledBeforeLock : entry.command->property("enabled").toBool();
        if (!on) {
            const QString why = entry.reasons[at] ? QString::fromUtf8(entry.reasons[at]) : whyOff(stage);
            tip = tip.isEmpty() ? why : tip + QLatin1Char('\n') + why;
        }
        entry.command->setProperty("toolTip", tip);
        // Menu items say it in the status line as the pointer rests on them.
        if (!entry.command->isWidgetType())
            entry.command->setProperty("statusTip", tip == entry.toolTip ? QString() : tip);
    }
}

void PedalCommandList::lock()
{
    // Only the first lock saves states; a nested lock would otherwise save everything as disabled.
    if (m_locks++ > 0)
        return;
    for (Entry &entry : m_entries) {
        if (!entry.command)
            continue;
        entry.enabledBeforeLock = entry.command->property("enabled").toBool();
        entry.command->setProperty("enabled", false);
    }
}

void PedalCommandList::unlock()
{
    // An unlock with no lock held is ignored.
    if (m_locks == 0 || --m_locks > 0)
        return;
    for (const Entry &entry : std::as_const(m_entries))
        if (entry.command)
            entry.command->setProperty("enabled", entry.enabledBeforeLock);
}
