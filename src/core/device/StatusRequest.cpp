/*
 * Asks the pedal for its status under one exchange hold and decodes the reply into a DeviceStatus.
 * When the pedal is silent or refuses, it probes for the microcontroller's bootloader before any
 * reply failure is shown. That way a pedal whose firmware does not run is reported with upgrade
 * steps, not a bare failure. checkVersions compares the status's versions with the latest ones and
 * prompts about each that is unknown or older.
 */
#include "device/StatusRequest.h"

#include "app/LogSink.h"
#include "app/PauseClock.h"
#include "app/UserPrompts.h"
#include "device/Communication.h"
#include "device/D2XXUnit.h"
#include "device/HexText.h"
#include "device/PedalCommand.h"
#include "firmware/BootloaderProbe.h"
#include "firmware/UpgradeGuide.h"

StatusRequest::StatusRequest(Communication &communication, LogSink &log, UserPrompts &prompts,
                             PauseClock &clock)
    : m_communication(communication), m_log(log), m_prompts(prompts), m_clock(clock)
{
}

PedalResultOf<DeviceStatus> StatusRequest::request_device_status(Queued queued)
{
    const QString what = QStringLiteral("status request");
    // The request, its pause and its reply hold the link together.
    const auto exchange = m_communication.beginExchange(what);
    // Another exchange or work already holds the link, so nothing is sent.
    if (!exchange)
        return m_communication.busy(what);
    // Bytes left from before would be read as the start of the reply.
    if (!m_communication.discardStrayBytes())
        return PedalResult::failed(QStringLiteral("The status request was not sent: ")
                                   + m_communication.transport().last_failure);
    // Status request: 02 00.
    m_communication.send_message(bareCommandMessage(PedalCommand::StatusRequest), 2, queued == Queued::Purge);
    // A failed write that left the pedal there is waited out like silence.
    if (m_communication.transport().device_gone)
        return m_communication.written(QStringLiteral("The status request"));
    m_clock.sleep(ReplyPauseMs);
    // Its box waits until it is known whether the bootloader answered.
    m_communication.hold_reply_failures = true;
    const Communication::Reply reply = m_communication.receive_reply(DeviceStatus::ValueCount);
    m_communication.hold_reply_failures = false;
    // Only silence or a refusal may come from the bootloader; other replies skip the probe.
    if (reply == Communication::Reply::NoReply || reply == Communication::Reply::Refused) {
        if (const std::optional<PedalResult> found = findBootloader())
            return *found;
    }
    // Reached only when no bootloader was found, so the user sees exactly one box.
    m_communication.showHeldFailure();
    if (reply != Communication::Reply::Decoded)
        return m_communication.replyResult(reply, what);

    const std::optional<DeviceStatus> status =
        DeviceStatus::fromValues(m_communication.received_bytes_array);
    // The values arrived but did not make a DeviceStatus.
    if (!status)
        return PedalResult::failed(QStringLiteral("The pedal's status reply could not be read"));
    m_log.PrintToConsole(QStringLiteral("Firmware Version: ") + status->device_firmware_version);
    m_log.PrintToConsole(QStringLiteral("Algorithm version: ") + status->device_algorithm_version);
    m_log.PrintToConsole(QStringLiteral("Effect Number: ") + status->device_effect_number);
    return *status;
}

std::optional<PedalResult> StatusRequest::findBootloader()
{
    const QByteArray answered = m_communication.received_reply;
    // A reply unlike the bootloader's, or a vanished device, ends the search without probing.
    if (!BootloaderProbe::mayBeBootloader(answered) || m_communication.transport().device_gone)
        return std::nullopt;
    BootloaderProbe probe(m_communication.transport(), m_log, m_clock);
    if (!probe.answersAsBootloader())
        return std::nullopt;
    // An empty reply is described in words, since it has no bytes to show.
    const QString request = answered.isEmpty()
                                ? QStringLiteral("no answer to the status request 02 00")
                                : QStringLiteral("the status request 02 00 answered by ") + toHexText(answered, ' ');
    const QString detail = request + QStringLiteral(", ") + probe.evidence();
    const QString words = QString::fromUtf8(UpgradeGuide::FoundBootloader);
    m_log.PrintToConsole(QStringLiteral("Bootloader found: ") + detail);
    m_prompts.showFailure(words + QStringLiteral("\n\n") + QString::fromUtf8(UpgradeGuide::StepsFromBootloader),
                          QStringLiteral("The bootloader answered: ") + detail);
    // The result is marked as told, because the box above has already shown the upgrade steps.
    return PedalResult::failedInBootloader(words);
}

void StatusRequest::checkVersions(const DeviceStatus &status, int latestFirmware,
                                  int latestAlgorithm)
{
    m_log.PrintToConsole(QStringLiteral("Current device firmware: ") + status.device_firmware_version);
    m_log.PrintToConsole(QStringLiteral("Most recent firmware: ") + QString::number(latestFirmware));

    const std::optional<int> firmware = DeviceStatus::versionNumber(status.device_firmware_version);
    // Each version is judged on its own, so both messages may show; with latest 9 and current 8
    // the upgrade is asked for, while an equal or newer version says nothing.
    if (!firmware)
        m_prompts.showMessage(QStringLiteral("Unknown firmware version ") + status.device_firmware_version);
    else if (latestFirmware > *firmware)
        m_prompts.showMessage(QStringLiteral("A firmware upgrade is required. Upgrade to Firmware ")
                              + QString::number(latestFirmware) + QStringLiteral("\n\n")
                              + QString::fromUtf8(UpgradeGuide::StepsFromFirmware));

    const std::optional<int> algorithm = DeviceStatus::versionNumber(status.device_algorithm_version);
    if (!algorithm)
        m_prompts.showMessage(QStringLiteral("Unknown algorithm version ") + status.device_algorithm_version);
    else if (latestAlgorithm > *algorithm)
        m_prompts.showMessage(
            QStringLiteral("Upload the latest version of Sombrant MK3 algorithm. Upload Algorithm ")
            + QString::number(latestAlgorithm));
}
