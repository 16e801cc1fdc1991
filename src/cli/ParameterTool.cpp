/*
 * Parameter commands of the command-line tool: set, store, assign, footswitch, and saving or
 * loading a preset. Most first read the pedal's status and parameter addresses into m_fx through
 * ParameterCommands. They refuse with a usage error when the running algorithm's addresses are
 * unknown. Then they send live values, assignments or a store, printing one line per value on
 * standard output. Pedal failures become exit statuses through the session. Before a store that
 * follows live messages, a queued status request waits until the pedal has taken them.
 */
#include "ConsoleOutput.h"
#include "ParameterTool.h"

#include "PedalSession.h"
#include "ExitStatus.h"
#include "device/StatusRequest.h"
#include "params/ParameterTable.h"

#include <algorithm>

// The session's prompts serve both as the log and as the prompts.
ParameterTool::ParameterTool(PedalSession &session)
    : m_session(session),
      m_commands(session.communication(), session.prompts(), session.prompts(), session.clock())
{
}

// Leaves the reported addresses in m_fx. A non-empty addressesUnknown is a usage error, and
// nothing is sent. status may be null when only the addresses are needed.
int ParameterTool::readStatusAndAddresses(std::optional<DeviceStatus> *status)
{
    const auto reading = m_commands.readStatusAndAddresses(&m_fx);
    if (!reading)
        return m_session.exitStatus(reading);
    if (!reading->addressesUnknown.isEmpty()) {
        m_session.prompts().showMessage(reading->addressesUnknown
                                        + QStringLiteral(": its parameter addresses are unknown, so nothing was sent."));
        return UsageError;
    }
    if (status)
        *status = reading->status;
    return Success;
}

// Prints the value as 8 hexadecimal digits and the address as 4, both taken from m_fx, so it shows
// what the model holds after the send.
void ParameterTool::printSent(int slot)
{
    out(QStringLiteral("%1: %2 (address %3)")
            .arg(toQString(ParameterTable[std::size_t(slot)].name), hex(m_fx.value(slot), 8),
                 hex(m_fx.address(slot), 4)));
}

int ParameterTool::sendLive(const Change &change)
{
    // The model takes the value before the send, so a store later in the same run writes it with
    // the rest.
    m_fx.value(change.slot) = change.value;
    if (const PedalResult sent = m_commands.sendParameter(m_fx, change.slot, change.value); !sent)
        return m_session.exitStatus(sent);
    printSent(change.slot);
    return Success;
}

int ParameterTool::set(const Change &change)
{
    // set reads the addresses only; it loads none of the pedal's values, since it sends just one.
    if (const int read = readStatusAndAddresses(); read != Success)
        return read;
    return sendLive(change);
}

int ParameterTool::store(const QList<Change> &changes)
{
    std::optional<DeviceStatus> status;
    if (const int read = readStatusAndAddresses(&status); read != Success)
        return read;
    // Loads the pedal's reported values into m_fx first, so slots the changes do not name are
    // stored as the pedal reported them.
    m_fx.takeStatus(*status, m_session.prompts());
    for (const Change &change : changes)
        if (const int sent = sendLive(change); sent != Success)
            return sent;
    // The queued status request is needed only when something went out live before the store.
    if (!changes.isEmpty())
        if (const int taken = liveMessagesTaken(); taken != Success)
            return taken;
    // With changes sent live, a failed store adds a warning that they last only until power-off.
    return storeModel(!changes.isEmpty());
}

int ParameterTool::liveMessagesTaken()
{
    // The store purges the transmit queue before it writes, as the status
    // request does: either would drop live messages still on their way. A
    // status request sent behind them, without that purge, is answered only
    // once the pedal has taken them all.
    StatusRequest request(m_session.communication(), m_session.prompts(), m_session.prompts(),
                          m_session.clock());
    // Keep leaves the queued live messages in place; the reply comes only after the pedal has
    // taken them.
    return m_session.exitStatus(request.request_device_status(StatusRequest::Queued::Keep));
}

int ParameterTool::storeModel(bool sentLive)
{
    const PedalResult stored = m_commands.storeParameters(m_fx);
    if (!stored)
        return m_session.exitStatus(stored, sentLive ? QStringLiteral(" The values sent live are lost at power-off.")
                                                     : QString());
    // Lists the stored slots from FirstAssignable up, the ones the store writes.
    for (int s = slot::FirstAssignable; s < ParameterSlotCount; ++s)
        out(QStringLiteral("Stored %1: %2").arg(toQString(ParameterTable[std::size_t(s)].name), hex(m_fx.value(s), 8)));
    return Success;
}

int ParameterTool::assign(const std::array<int, ControlCount> &entries)
{
    if (const int read = readStatusAndAddresses(); read != Success)
        return read;
    if (const PedalResult assigned = m_commands.assignControls(m_fx, entries); !assigned)
        return m_session.exitStatus(assigned);
    for (int k = 0; k < ControlCount; ++k)
        out(QStringLiteral("%1: %2").arg(toQString(ControlNames[std::size_t(k)]),
                                         toQString(assignmentEntry(k, entries[std::size_t(k)]))));
    return Success;
}

int ParameterTool::footswitch(const FootswitchChoice &choice)
{
    // The status is read and its addresses discarded; a failed read ends the command before the
    // footswitch message.
    if (const auto status = m_commands.readStatusAndAddresses(nullptr); !status)
        return m_session.exitStatus(status);
    if (const PedalResult sent = m_commands.setFootswitchMode(choice); !sent)
        return m_session.exitStatus(sent);
    out(QStringLiteral("Footswitch: short press %1, long press %2 (mode %3)")
            .arg(choice.shortChangesPreset ? QStringLiteral("Change Preset") : QStringLiteral("Bypass"),
                 choice.longBypasses ? QStringLiteral("Bypass") : QStringLiteral("Change Preset"))
            .arg(choice.mode()));
    // The warning follows the result line whenever the chosen mode leaves no press that bypasses.
    if (choice.leavesNoBypass())
        out(QString::fromLatin1(FootswitchChoice::NoBypassWarning));
    return Success;
}

int ParameterTool::savePreset(const QString &path)
{
    const auto reading = m_commands.readStatusAndAddresses(nullptr);
    if (!reading)
        return m_session.exitStatus(reading);
    // Value-initialised, so any slot the copy does not reach is zero.
    PresetFile::Values values{};
    std::copy(reading->status.parameterValues.begin(), reading->status.parameterValues.end(), values.begin());
    QString error;
    if (!PresetFile::write(path, values, &error)) {
        m_session.prompts().showMessage(QStringLiteral("Error saving file: ") + error);
        // A file that cannot be written is reported as a pedal failure, although the pedal was
        // read correctly.
        return PedalFailure;
    }
    out(QStringLiteral("Saved %1").arg(path));
    return Success;
}

int ParameterTool::loadPreset(const PresetFile::Values &values, bool store)
{
    std::optional<DeviceStatus> status;
    if (const int read = readStatusAndAddresses(&status); read != Success)
        return read;
    m_fx.takeStatus(*status, m_session.prompts());
    // Every slot takes the preset's value, replacing what takeStatus loaded.
    for (int s = 0; s < ParameterSlotCount; ++s)
        m_fx.value(s) = values[std::size_t(s)];
    // The pedal's live values are unknown to the tool: every live parameter
    // goes out, each exactly as the preset has it.
    const auto notAssigned = [this](int slot) {
        if (!m_fx.isAssigned(slot))
            return true;
        m_session.prompts().showMessage(toQString(ParameterTable[std::size_t(slot)].name)
                                        + QStringLiteral(" is assigned to a control of the pedal: not sent"));
        return false;
    };
    const PedalResult sent = m_commands.sendShown(m_fx, std::nullopt, notAssigned,
                                                  [this](const FXsettings::LiveValue &live) { printSent(live.slot); });
    if (!sent)
        return m_session.exitStatus(sent);
    // Without store, the values stay live only.
    if (!store)
        return Success;
    if (const int taken = liveMessagesTaken(); taken != Success)
        return taken;
    return storeModel(true);
}
