/*
 * Adds reasons to controls' tool tips below their own hint, and builds those reasons from what a
 * window knows of one control.
 */
#include "params/ControlReasons.h"

#include "params/EditSession.h"
#include "params/ParameterSlots.h"

#include <QWidget>

void ControlReasons::say(QWidget *control, const QString &why)
{
    if (!control)
        return;
    // The first call for a control records its tool tip as it then is; later calls reuse that
    // record, so a reason set earlier is never mistaken for the hint.
    auto hint = m_hints.constFind(control);
    if (hint == m_hints.constEnd())
        hint = m_hints.insert(control, control->toolTip());
    if (why.isEmpty())
        control->setToolTip(*hint);
    else
        control->setToolTip(hint->isEmpty() ? why : *hint + QLatin1Char('\n') + why);
}

QString ControlReasons::assignedTo(const QString &control)
{
    return QStringLiteral("Assigned to %1: the pedal's %1 sets it. Choose Not Assigned in the %1 list and "
                          "press Assign to set it here.")
        .arg(control);
}

QString ControlReasons::why(const Facts &facts)
{
    QStringList lines;
    // Only the first of these four that holds is given: display-only wins over no pedal, which
    // wins over not read.
    if (facts.displayOnly)
        lines << QString::fromUtf8(ShownFromPedal);
    else if (!facts.pedalOpen)
        lines << QString::fromUtf8(NoPedal);
    else if (!facts.enabled)
        lines << QString::fromUtf8(NotRead);
    else if (facts.assignedTo >= 0)
        lines << assignedTo(toQString(ControlNames[std::size_t(facts.assignedTo)]));
    // What the pedal keeps of the value, and whether it is stored.
    if (facts.slot >= 0 && !EditSession::keptByPedal(facts.slot))
        lines << QString::fromUtf8(NotKept);
    else if (facts.slot >= 0 && facts.edited)
        lines << QString::fromUtf8(EditedNotStored);
    // Whatever waits to be sent always comes last; with no facts at all the result is empty, which
    // say() takes as hint only.
    if (!facts.waiting.isEmpty())
        lines << facts.waiting;
    return lines.join(QLatin1Char('\n'));
}
