/*
 * Tracks the pedal's stored and live parameter values against the model held in FXsettings, and
 * sends every value through ParameterCommands. The sending paths (send, sendShown, moveTo) write
 * m_live only for values the pedal took. storeParameters, undo and redo first return to the edited
 * side, so a compare never leaks into a store or a history step. record keeps whole value arrays
 * as undo steps, capped at MaxSteps, and folds the repeats of one gesture on one slot into a
 * single step. Most paths end in notify.
 */
#include "params/EditSession.h"

#include "params/ParameterCommands.h"

#include <algorithm>

EditSession::EditSession(FXsettings &fx, ParameterCommands &commands) : m_fx(fx), m_commands(commands)
{
    // Until a Request or a send, live is the model's defaults.
    m_live = m_fx.values();
}

void EditSession::takeStored(const Values &values)
{
    // A Request marks every slot as stored, while storeParameters marks only the assignable ones.
    for (int s = 0; s < ParameterSlotCount; ++s)
        m_stored[std::size_t(s)] = values[std::size_t(s)];
    m_live = values;
    // The pedal now plays the requested values, so any compare ends without sending anything.
    m_side = Side::Edited;
    notify();
}

bool EditSession::storedKnown() const
{
    // False again after forgetPedal, which empties every slot.
    return std::any_of(m_stored.begin(), m_stored.end(), [](const auto &v) { return v.has_value(); });
}

bool EditSession::edited(int slot) const
{
    const std::optional<std::uint32_t> kept = m_stored[std::size_t(slot)];
    // A slot with no known stored value never counts as edited: after forgetPedal no slot is
    // marked, whatever was sent.
    return kept && *kept != m_live[std::size_t(slot)];
}

bool EditSession::anyEdited() const
{
    for (int s = 0; s < ParameterSlotCount; ++s) {
        if (edited(s))
            return true;
    }
    return false;
}

void EditSession::forgetPedal()
{
    // Only the stored values are dropped; m_live, the model and both histories stay.
    m_stored = {};
    m_side = Side::Edited;
    notify();
}

PedalResult EditSession::send(int slot, std::uint32_t value)
{
    // The model holds the new value while it is sent and takes the old one back on failure, so a
    // refused value leaves both the model and m_live as they were.
    const std::uint32_t was = m_fx.value(slot);
    m_fx.value(slot) = value;
    const PedalResult result = m_commands.sendParameter(m_fx, slot, value);
    if (result)
        m_live[std::size_t(slot)] = value;
    else
        m_fx.value(slot) = was;  // the pedal did not take it: the model keeps what it had
    notify();
    return result;
}

PedalResult EditSession::sendShown(const Values &before, const std::function<bool(int slot)> &keep)
{
    // The callback runs for each value that went out, so m_live follows what the pedal received
    // rather than what the model holds.
    const PedalResult result = m_commands.sendShown(
        m_fx, before, keep, [this](const FXsettings::LiveValue &sent) { m_live[std::size_t(sent.slot)] = sent.value; });
    notify();
    return result;
}

PedalResult EditSession::storeParameters()
{
    // From the stored side, the edited values go back to the pedal first, so the store writes the
    // edits and not the compare sound; a failed return stops the store.
    if (const PedalResult back = returnToEdited(); !back)
        return back;
    const PedalResult result = m_commands.storeParameters(m_fx);
    if (result) {
        // Only the five kept slots become stored; the standard ones keep what the last Request
        // read.
        for (int s = slot::FirstAssignable; s < ParameterSlotCount; ++s)
            m_stored[std::size_t(s)] = m_fx.value(s);
        notify();
    }
    return result;
}

void EditSession::record(const QString &name, const Values &before, int slot, int gesture)
{
    const Values after = m_fx.values();
    Step *last = m_undo.empty() ? nullptr : &m_undo.back();
    // For example, a drag on one slot under gesture 7 records several times; each call only moves
    // the last step's after, so the step still undoes to where the drag began.
    if (last && gesture != 0 && slot >= 0 && last->slot == slot && last->gesture == gesture) {
        last->after = after;
        // Turned back to where the gesture began: nothing to undo.
        if (last->before == last->after)
            m_undo.pop_back();
        m_redo.clear();
        notify();
        return;
    }
    // The values before the first Request or preset are the model's
    // defaults, never the pedal's: that step cannot be undone to them.
    if (slot < 0 && !m_valuesKnown) {
        m_valuesKnown = true;
        return;
    }
    // A no-change step neither enters the history nor clears redo.
    if (before == after)
        return;
    m_redo.clear();
    m_undo.push_back({name, before, after, slot, gesture});
    // The 201st step pushes out the oldest one.
    if (m_undo.size() > std::size_t(MaxSteps))
        m_undo.erase(m_undo.begin());
    notify();
}

PedalResult EditSession::undo()
{
    if (m_undo.empty())
        return PedalResult::refused(QStringLiteral("Nothing to undo"));
    if (const PedalResult back = returnToEdited(); !back)
        return back;
    // The step changes list before sending, whatever moveTo then returns.
    const Step step = m_undo.back();
    m_undo.pop_back();
    m_redo.push_back(step);
    return moveTo(step.before);
}

PedalResult EditSession::redo()
{
    if (m_redo.empty())
        return PedalResult::refused(QStringLiteral("Nothing to redo"));
    if (const PedalResult back = returnToEdited(); !back)
        return back;
    const Step step = m_redo.back();
    m_redo.pop_back();
    m_undo.push_back(step);
    return moveTo(step.after);
}

PedalResult EditSession::hear(Side side)
{
    if (side == m_side)
        return PedalResult::done();
    if (side == Side::Stored) {
        if (!storedKnown())
            return PedalResult::refused(QStringLiteral("Nothing stored is known yet: press Request first"));
        // Kept aside before the model takes the stored values; hear(Edited) brings them back from
        // here.
        m_edited = m_fx.values();
        Values target = m_edited;
        for (int s = 0; s < ParameterSlotCount; ++s)
            target[std::size_t(s)] = m_stored[std::size_t(s)].value_or(target[std::size_t(s)]);
        m_side = Side::Stored;
        return moveTo(target);
    }
    m_side = Side::Edited;
    return moveTo(m_edited);
}

EditSession::Values EditSession::leaveCompareForStep()
{
    // Read before the side changes, because editedValues returns m_edited only while on the stored
    // side.
    const Values edited = editedValues();
    m_side = Side::Edited;
    return edited;
}

PedalResult EditSession::moveTo(const Values &target)
{
    // The snapshot lets sendShown send only the slots that change; keep turns down slots on a
    // control, which change in the model but are not sent.
    const Values before = m_fx.values();
    for (int s = 0; s < ParameterSlotCount; ++s)
        m_fx.value(s) = target[std::size_t(s)];
    return sendShown(before, [this](int s) { return keep(s); });
}

void EditSession::notify()
{
    // No listener may be set, as with the command-line tool.
    if (changed)
        changed();
}
