/*
 * Drives one firmware upgrade against the pedal's bootloader. upgrade() loads the selected carried
 * resource and hands it to upgradeImage(), which checks the bytes into a FirmwareImage, logs its
 * chunks, and takes the link's hold and exchange before run() sends anything. run() builds a
 * BootloaderProtocol for this run only and calls it in a fixed order: open session, synchronise
 * when synchroniseFirst is set, Get ID, erase, write each chunk, optionally read each back, write
 * the version record, then Go. Every failure leaves through stop(), which sets synchroniseFirst,
 * records lastError and says what the flash now holds.
 */
#include "firmware/FirmwareUpgrade.h"

#include "app/LogSink.h"
#include "app/PauseClock.h"
#include "app/UserPrompts.h"
#include "device/Communication.h"
#include "device/D2XXUnit.h"
#include "device/HexText.h"
#include "device/WorkProgress.h"
#include "firmware/UpgradeGuide.h"

namespace {

// Between the version record and the message that precedes Go.
constexpr int AfterVersionRecordMs = 10;

}  // namespace

FirmwareUpgrade::FirmwareUpgrade(Communication &communication, LogSink &log, UserPrompts &prompts,
                                 PauseClock &clock)
    : m_communication(communication), m_log(log), m_prompts(prompts), m_clock(clock)
{
}

QString FirmwareUpgrade::entryText(int number)
{
    return QStringLiteral("Firmware_%1").arg(number);
}

void FirmwareUpgrade::FirmwareSelect(const QString &entryText)
{
    selected_firmware_name = entryText;
    // Only the entry's last character is read as the number, so "Firmware_8" gives 8; an empty
    // entry, or a last character that is not a digit, gives 0.
    selected_firmware_number = entryText.isEmpty() ? 0 : entryText.right(1).toInt();
    m_log.PrintToConsole(QStringLiteral("Firmware Version: ") + QString::number(selected_firmware_number));
    m_log.PrintToConsole(selected_firmware_name);
}

FirmwareUpgrade::Result FirmwareUpgrade::upgrade(const Options &options)
{
    QString error;
    // A resource that cannot be loaded is refused here, so nothing reaches the pedal.
    const std::optional<QByteArray> bytes = FirmwareImage::loadResource(selected_firmware_name, &error);
    if (!bytes) {
        lastError = error;
        m_prompts.showMessage(error);
        return PedalResult::refused(error);
    }
    return upgradeImage(*bytes, selected_firmware_number, options);
}

FirmwareUpgrade::Result FirmwareUpgrade::upgradeImage(const QByteArray &bytes, int number,
                                                      const Options &options)
{
    // Cleared so that a run that is refused or succeeds does not leave a previous failure showing
    // in lastError.
    lastError.clear();
    m_log.PrintToConsole(QStringLiteral("Firmware num of bytes: ") + QString::number(bytes.size()));
    QString error;
    const std::optional<FirmwareImage> image = FirmwareImage::fromBytes(bytes, &error);
    if (!image) {
        lastError = error;
        m_prompts.showMessage(error);
        return PedalResult::refused(error);
    }
    logChunks(*image);

    const QString what = QStringLiteral("firmware upgrade");
    // Held as long work is: nothing another window does while the upgrade
    // waits for an ACK (a raw message from the Debug Console, say) may reach
    // the bootloader between its frames.
    const auto hold = m_communication.hold(what);
    if (!hold)
        return m_communication.busy(what);
    // Both must be obtained, or the run reports busy and sends nothing; both stay in scope across
    // run().
    const auto exchange = m_communication.beginExchange(what);
    if (!exchange)
        return m_communication.busy(what);
    return run(*image, number, options);
}

void FirmwareUpgrade::logChunks(const FirmwareImage &image)
{
    // This counts only full chunks, while chunkCount() also counts a short last one. For 1000
    // bytes it logs 3 chunks and 232 bytes, while chunkCount() is 4. The loop's line for the last
    // chunk prints 256 when every chunk is full, where lastChunkSize() gives 0.
    m_log.PrintToConsole(QStringLiteral("num of chunks: ") + QString::number(image.size() / FirmwareImage::ChunkBytes));
    m_log.PrintToConsole(QStringLiteral("num of bytes last chunk: ") + QString::number(image.lastChunkSize()));
    const int count = image.chunkCount();
    for (int i = 0; i < count; ++i) {
        const QByteArray chunk = image.chunk(i);
        if (i == count - 1)
            m_log.PrintToConsole(QStringLiteral("num of bytes last chunk: ") + QString::number(chunk.size()));
        m_log.AppendConsoleLine(QStringLiteral("chunk from string %1: ").arg(i));
        m_log.AppendConsoleLine(toHexText(chunk));
        m_log.AppendConsoleLine(QStringLiteral("chunk %1 size: %2").arg(i).arg(chunk.size()));
        m_log.AppendConsoleLine(QString());
        m_log.AppendConsoleLine(QString());
    }
}

FirmwareUpgrade::Result FirmwareUpgrade::run(const FirmwareImage &image, int number, const Options &options)
{
    BootloaderProtocol protocol(m_communication.transport(), m_log, m_clock, options.transfer);
    // The line's own pauses are replaced only when a replacement is set.
    if (bytePause)
        protocol.line().bytePause = bytePause;
    if (answerPause)
        protocol.line().answerPause = answerPause;

    // Every way out puts the line back as the firmware wants it.
    struct LineGuard {
        BootloaderProtocol &protocol;
        ~LineGuard() { protocol.closeSession(); }
    } guard{protocol};

    const int count = image.chunkCount();
    // Steps of the bar: each chunk written (and read back), the version
    // record, Go.
    const int steps = count * (options.verify ? 2 : 1) + 2;
    // Each step goes both to this object's onProgress and to the link's own progress, with the
    // same percentage.
    auto progress = [&](int step, const QString &doing) {
        const int percent = int(qint64(step) * 100 / steps);
        if (onProgress)
            onProgress({percent, doing});
        if (m_communication.onProgress)
            m_communication.onProgress(WorkProgress{QStringLiteral("firmware upgrade"), doing, percent});
    };
    // This becomes true only once the version record is acknowledged, so stop() can tell Written
    // apart from Incomplete.
    bool written = false;

    // `failure`: what failed, the technical words.
    auto stop = [&](const QString &failure) -> Result {
        synchroniseFirst = true;
        lastError = QStringLiteral("Firmware upgrade failed: ") + failure;
        m_log.PrintToConsole(lastError);
        const bool gone = m_communication.transport().device_gone;
        using Flash = Result::Flash;
        // The three cases follow how far the run got. After the version record the flash is
        // Written. After an erase or a write without the record it is Incomplete. Before either it
        // is AsItWas, as when the chip ID was wrong.
        const Flash flash = written ? Flash::Written : protocol.flashTouched() ? Flash::Incomplete : Flash::AsItWas;
        QString words;
        QString next;
        switch (flash) {
        case Flash::AsItWas:
            words = QString::fromUtf8(UpgradeGuide::NothingChanged);
            next = QString::fromUtf8(gone ? UpgradeGuide::StepsAfterUnplug : UpgradeGuide::StepAgain);
            break;
        case Flash::Incomplete:
            words = QString::fromUtf8(gone ? UpgradeGuide::CutOff : UpgradeGuide::Incomplete);
            next = QString::fromUtf8(gone ? UpgradeGuide::StepsAfterUnplug : UpgradeGuide::StepAgain);
            break;
        case Flash::Written:
            words = QString::fromUtf8(UpgradeGuide::WrittenNotStarted);
            next = QString::fromUtf8(UpgradeGuide::StepRestart);
            break;
        }
        m_log.PrintToConsole(words);
        // A pedal that has gone was told by the driver's box: one is enough,
        // and the window shows the rest.
        if (!gone)
            m_prompts.showFailure(words + QLatin1Char(' ') + next, lastError);
        return Result(PedalResult::failed(words), flash, next, lastError);
    };
    // Uses the protocol's own account of the step that failed.
    auto failed = [&] { return stop(protocol.failure()); };

    if (!protocol.openSession())
        return failed();
    // Skipped only when a Connect has already synchronised the bootloader and no run has failed
    // since.
    if (synchroniseFirst) {
        progress(0, QStringLiteral("synchronising with the bootloader"));
        if (!protocol.synchronise())
            return failed();
    }
    // The images are built for one chip: a bootloader of any other gets
    // nothing erased or written.
    progress(0, QStringLiteral("asking the bootloader for its chip ID"));
    const std::optional<std::uint16_t> chip = protocol.read_chip_id();
    if (!chip)
        return failed();
    if (onChipId)
        onChipId(*chip);
    // Stops before the erase, so flashTouched() is still false and the user is told nothing
    // changed.
    if (*chip != FirmwareImage::ChipId)
        return stop(QStringLiteral("the bootloader reports chip ID 0x%1, and the pedal's "
                                   "firmware is built for chip ID 0x%2 (128 KiB of flash, 20 KiB of RAM). "
                                   "Nothing was erased.")
                        .arg(hexDigits(*chip, 4), hexDigits(FirmwareImage::ChipId, 4)));
    progress(0, QStringLiteral("erasing the flash"));
    if (!protocol.erase_flash())
        return failed();

    m_log.PrintToConsole(QStringLiteral("Start Write Command"));
    m_log.PrintToConsole(QString());
    if (onChunkCount)
        onChunkCount(count);
    for (int i = 0; i < count; ++i) {
        if (onChunk)
            onChunk(i);
        // Step i is shown before chunk i is written, so the bar counts the chunks already written.
        progress(i, QStringLiteral("writing chunk %1 of %2 at 0x%3")
                        .arg(i + 1)
                        .arg(count)
                        .arg(hexDigits(FirmwareImage::chunkAddress(i), 8)));
        // Paced transfer finds each answer waiting after its pause, so the
        // waits need not let the interface run: it repaints (the progress
        // bar, a window being moved) here, once a chunk.
        m_clock.processEvents(0);
        if (!protocol.write_chunk(i, FirmwareImage::chunkAddress(i), image.chunk(i)))
            return failed();
    }

    if (options.verify) {
        m_log.PrintToConsole(QStringLiteral("Start Verify"));
        for (int i = 0; i < count; ++i) {
            const QByteArray chunk = image.chunk(i);
            const std::uint32_t address = FirmwareImage::chunkAddress(i);
            progress(count + i,
                     QStringLiteral("reading back chunk %1 of %2 at 0x%3").arg(i + 1).arg(count).arg(hexDigits(address, 8)));
            m_clock.processEvents(0);
            const QString what = QStringLiteral("chunk %1 at 0x%2").arg(i).arg(hexDigits(address, 8));
            const std::optional<QByteArray> back = protocol.read_memory(address, int(chunk.size()), what);
            if (!back)
                return failed();
            if (*back != chunk) {
                // Finds the first differing byte to report its address. Chunk 3 at 0x08000300 with
                // byte 5 wrong gives 0x08000305.
                qsizetype at = 0;
                while (at < chunk.size() && back->at(at) == chunk.at(at))
                    ++at;
                const std::uint32_t where = address + std::uint32_t(at);
                return stop(QStringLiteral("the flash differs from the image at 0x") + hexDigits(where, 8));
            }
        }
        m_log.PrintToConsole(QStringLiteral("Verified %1 bytes").arg(image.size()));
    }

    // The version record goes in only after every chunk is written and, when asked, verified.
    progress(steps - 2, QStringLiteral("writing the version record for firmware %1").arg(number));
    if (!protocol.write_version_record(number))
        return failed();
    // Set before the pause and Go: a failing Go now reports the image as written but not started.
    written = true;
    m_clock.sleep(AfterVersionRecordMs);
    // The bar is full before the user is told it is complete.
    if (onChunk)
        onChunk(count);
    progress(steps - 1, QStringLiteral("starting the new firmware"));
    // Shown before Go, once the flash is complete.
    m_prompts.showMessage(QStringLiteral("Firmware Upgrade Complete, device will now restart"));
    if (!protocol.start_firmware())
        return failed();
    // Cleared only after Go is acknowledged; every failure path leaves it set for the next run.
    synchroniseFirst = false;
    progress(steps, QStringLiteral("firmware %1 written and started").arg(number));
    return Result(PedalResult::done());
}
