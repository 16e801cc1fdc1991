/*
 * Tells whether the microcontroller's bootloader holds the line. mayBeBootloader screens a
 * firmware reply first. answersAsBootloader then sends the sync byte and the filler byte one at a
 * time over a paced line and decides on the first answer that is not empty.
 */
#include "firmware/BootloaderProbe.h"

#include "app/LogSink.h"
#include "device/HexText.h"
#include "firmware/BootloaderLine.h"
#include "firmware/BootloaderProtocol.h"

#include <algorithm>

namespace {

QString answerName(std::uint8_t byte)
{
    if (byte == BootloaderProtocol::Ack)
        return QStringLiteral("ACK 0x79");
    if (byte == BootloaderProtocol::Nack)
        return QStringLiteral("NACK 0x1F");
    return QStringLiteral("0x") + hexDigits(byte, 2);
}

}  // namespace

BootloaderProbe::BootloaderProbe(D2XXUnit &transport, LogSink &log, PauseClock &clock)
    : m_transport(transport), m_log(log), m_clock(clock)
{
}

bool BootloaderProbe::mayBeBootloader(const QByteArray &reply)
{
    // An empty reply passes; three bytes fail even if all are ACK, as does 0x79 0x31.
    return reply.size() <= MaxAnswerBytes && std::all_of(reply.cbegin(), reply.cend(), [](char c) {
               return std::uint8_t(c) == BootloaderProtocol::Ack || std::uint8_t(c) == BootloaderProtocol::Nack;
           });
}

bool BootloaderProbe::answersAsBootloader()
{
    // Cleared first, so any false result leaves it empty.
    m_evidence.clear();
    BootloaderLine line(m_transport, m_clock, BootloaderLine::Transfer::Paced);
    if (!line.purge())
        return false;
    const std::uint8_t probes[] = {BootloaderProtocol::Sync, BootloaderProtocol::Filler};
    for (const std::uint8_t probe : probes) {
        m_log.PrintToConsole(QStringLiteral("Bootloader probe sent: ") + hexDigits(probe, 2));
        if (!line.write(QByteArray(1, char(probe)), BootloaderLine::Pace::Command))
            return false;
        const std::optional<QByteArray> answer = line.takeAnswer(AnswerMs, 16, QuietMs);
        if (!answer)
            return false;
        m_log.PrintToConsole(QStringLiteral("Bootloader probe received: ") + toHexText(*answer, ' '));
        // Silence leads to the next probe byte; the first answer decides alone, and silence after
        // both probes means no bootloader.
        if (answer->isEmpty())
            continue;
        const auto byte = std::uint8_t(answer->at(0));
        // Only a single ACK or NACK counts; 0x79 0x79 is not the bootloader.
        const bool bootloader =
            answer->size() == 1 && (byte == BootloaderProtocol::Ack || byte == BootloaderProtocol::Nack);
        if (bootloader)
            m_evidence = QStringLiteral("0x%1 answered by %2").arg(hexDigits(probe, 2), answerName(byte));
        return bootloader;
    }
    return false;
}
