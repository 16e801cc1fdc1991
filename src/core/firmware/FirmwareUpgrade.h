#pragma once

#include "device/PedalResult.h"
#include "firmware/BootloaderProtocol.h"
#include "firmware/FirmwareImage.h"

#include <QString>
#include <functional>
#include <utility>
#include <optional>

class Communication;
class LogSink;
class PauseClock;
class UserPrompts;

// The firmware upgrade: the chosen image, and its run against the pedal's
// bootloader, which must already be synchronised (the upgrade-mode Connect)
// or is synchronised first (`synchroniseFirst`, and always after a failure).
//
// A run is: load and chunk the image, ask the bootloader for its chip ID
// (any but the one the images are built for stops the run before the erase),
// erase, write every chunk, read it back when asked, write the version
// record, tell the user the pedal will restart, and Go. It stops at the
// first step not answered as it must be (one ACK alone, or Get ID's answer):
// nothing more is sent, and the pedal stays in its bootloader, wherever in
// its protocol the failure left it; the next run synchronises first and
// finds it there. The user is told first in plain words what the flash now
// holds (Result::Flash) and what to do next, then "Firmware upgrade failed: "
// and what failed. A pedal that went away has had the driver's box; the
// rest is in the result, for the window. An image that cannot be loaded or
// does not fit is refused before anything is sent.
//
// The whole run holds the link (Communication::beginExchange), so no other
// pedal command starts until it ends.
class FirmwareUpgrade {
public:
    struct Options {
        BootloaderProtocol::Transfer transfer = BootloaderProtocol::Transfer::Paced;
        bool verify = false;
    };

    // What a run comes to (PedalResult): Done when every step was
    // acknowledged and the new firmware runs; Refused when the image was not
    // loaded or does not fit (nothing was sent); Failed when a step failed
    // (the pedal stays in its bootloader) or another exchange holds the link
    // (nothing was sent). The reason is the plain words; a failed step adds
    // what the flash holds, the next step and the technical words.
    class Result : public PedalResult {
    public:
        enum class Flash {
            AsItWas,     // nothing erased or written
            Incomplete,  // erased, perhaps partly written: no whole firmware
            Written,     // image and version record in; the start unconfirmed
        };
        Result(const PedalResult &result) : PedalResult(result) {}
        Result(const PedalResult &result, Flash flash, QString nextStep, QString detail)
            : PedalResult(result), m_flash(flash), m_nextStep(std::move(nextStep)), m_detail(std::move(detail))
        {
        }
        Flash flash() const { return m_flash; }
        // What to do now, in the words of the editor's menus and buttons.
        const QString &nextStep() const { return m_nextStep; }
        // "Firmware upgrade failed: " and what failed.
        const QString &detail() const { return m_detail; }

    private:
        Flash m_flash = Flash::AsItWas;
        QString m_nextStep;
        QString m_detail;
    };

    // Where a run is: how far in per cent, and what it does now ("writing
    // chunk 71 of 199 at 0x08004700").
    struct Progress {
        int percent = 0;
        QString doing;
    };

    FirmwareUpgrade(Communication &communication, LogSink &log, UserPrompts &prompts,
                    PauseClock &clock);

    // The entry of the window's list, "Firmware_8": remembers its name and
    // number, and logs "Firmware Version: 8" and the name.
    void FirmwareSelect(const QString &entryText);
    static QString entryText(int number);

    // Runs the upgrade with the selected firmware's carried image.
    Result upgrade(const Options &options);
    // Runs it with an image in hand (a file), for firmware number `number`.
    Result upgradeImage(const QByteArray &bytes, int number, const Options &options);

    // Told the number of chunks, then each chunk's index before it is written,
    // and the number of chunks once all are written and recorded.
    // Told the chip ID the bootloader reports, before anything is erased.
    std::function<void(std::uint16_t id)> onChipId;
    std::function<void(int chunks)> onChunkCount;
    std::function<void(int index)> onChunk;
    // Told at each step of a run, each chunk written or read back included.
    std::function<void(const Progress &progress)> onProgress;
    // Replace the line's pause after each data byte and its sleep between
    // looks for an answer in fast transfer (tests on simulated time).
    std::function<void()> bytePause;
    std::function<void()> answerPause;

    // Set after a failure: the next run starts with a synchronisation
    // (BootloaderProtocol::synchronise). Set it for a bootloader no Connect
    // has synchronised.
    bool synchroniseFirst = false;

    QString selected_firmware_name;
    int selected_firmware_number = 0;
    // The failure of the last run, as logged ("Firmware upgrade failed: ...").
    QString lastError;

private:
    Result run(const FirmwareImage &image, int number, const Options &options);
    void logChunks(const FirmwareImage &image);

    Communication &m_communication;
    LogSink &m_log;
    UserPrompts &m_prompts;
    PauseClock &m_clock;
};
