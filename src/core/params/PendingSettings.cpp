/*
 * Compares what the window shows with a remembered copy of what the pedal holds, one group at a
 * time. takeKnown stores a whole Shown, sent overwrites only one group's fields, and pending
 * compares only that group's fields, so a change in one group never marks another. The name and
 * button texts feed both pendingNames and notSentText.
 */
#include "params/PendingSettings.h"

void PendingSettings::sent(Group group, const Shown &shown)
{
    // Before any status read there is no copy to patch, so a send records nothing and the group
    // stays unknown rather than half known.
    if (!m_known)
        return;
    switch (group) {
    case Group::Tuning:
        m_known->tuningEntry = shown.tuningEntry;
        m_known->semitoneEntry = shown.semitoneEntry;
        break;
    case Group::Assignments:
        m_known->assignmentEntries = shown.assignmentEntries;
        break;
    case Group::Footswitch:
        m_known->footswitch = shown.footswitch;
        break;
    }
}

bool PendingSettings::pending(Group group, const Shown &shown) const
{
    if (!m_known)
        return false;
    switch (group) {
    case Group::Tuning:
        // Tuning is one group made of two fields, so a changed semitone alone makes it pending.
        return shown.tuningEntry != m_known->tuningEntry || shown.semitoneEntry != m_known->semitoneEntry;
    case Group::Assignments:
        return shown.assignmentEntries != m_known->assignmentEntries;
    case Group::Footswitch:
        return shown.footswitch != m_known->footswitch;
    }
    return false;
}

QStringList PendingSettings::pendingNames(const Shown &shown) const
{
    QStringList names;
    for (const Group group : {Group::Tuning, Group::Assignments, Group::Footswitch}) {
        if (pending(group, shown))
            names << QStringLiteral("%1 (%2)").arg(nameOf(group), buttonOf(group));
    }
    return names;
}

QString PendingSettings::buttonOf(Group group)
{
    switch (group) {
    case Group::Tuning:
        return QStringLiteral("Set Tuning");
    case Group::Assignments:
        return QStringLiteral("Assign");
    case Group::Footswitch:
        return QStringLiteral("Set Footswitch Mode");
    }
    return {};
}

QString PendingSettings::nameOf(Group group)
{
    switch (group) {
    case Group::Tuning:
        return QStringLiteral("the tuning");
    case Group::Assignments:
        return QStringLiteral("the control assignments");
    case Group::Footswitch:
        return QStringLiteral("the footswitch mode");
    }
    return {};
}

QString PendingSettings::notSentText(Group group)
{
    QString name = nameOf(group);
    // Only the first letter is upper-cased, so "the tuning" starts the sentence as "The tuning
    // changed here…".
    name[0] = name[0].toUpper();
    return QStringLiteral("%1 changed here is not sent yet: press %2 in the main window.")
        .arg(name, buttonOf(group));
}
