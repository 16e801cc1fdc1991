#pragma once

#include <QByteArray>
#include <QString>

class D2XXUnit;
class LogSink;
class PauseClock;

// Tells the microcontroller's bootloader from the pedal's firmware after a
// firmware request went unanswered or was answered wrongly.
//
// The firmware answers in decimal digits closed by 0x0D, and never with the
// bootloader's answer bytes ACK 0x79 and NACK 0x1F. The bootloader ignores
// what comes before its synchronisation byte (so a status request meets
// silence), and in its command phase takes the request's two bytes for a
// command and a wrong complement (so the request meets one NACK).
//
// The probe, sent only when the answer was silence or such bytes alone:
// 0x7F, which a bootloader waiting for it acknowledges; if silence follows,
// 0x80, its complement, which ends the unknown command 0x7F of a bootloader
// in its command phase with a NACK. One answer byte, ACK or NACK, alone on
// the line, is the bootloader; anything else is not. At most two bytes go
// out, each answer is awaited AnswerMs and the line watched QuietMs after
// it. The firmware ignores both bytes (neither is one of its commands).
class BootloaderProbe {
public:
    static constexpr int AnswerMs = 100;
    static constexpr int QuietMs = 30;
    // More bytes than a bootloader answers to a status request.
    static constexpr int MaxAnswerBytes = 2;

    BootloaderProbe(D2XXUnit &transport, LogSink &log, PauseClock &clock);

    // Whether `reply` (every byte a firmware request received) leaves room
    // for a bootloader: nothing, or bootloader answer bytes alone.
    static bool mayBeBootloader(const QByteArray &reply);
    // Sends the probe; true when the bootloader answered it. Logs what went
    // out and what came back; false on a driver failure too.
    bool answersAsBootloader();
    // What the probe saw, for the technical words: "0x7F answered by ACK 0x79".
    QString evidence() const { return m_evidence; }

private:
    D2XXUnit &m_transport;
    LogSink &m_log;
    PauseClock &m_clock;
    QString m_evidence;
};
