/*
 * Implements the flash command. prepare() reads the options and loads and checks the image, from
 * --file or from the carried firmware named by --firmware. handle() opens the pedal only if that
 * succeeds, so a usage error never reaches the device. flash() then drives FirmwareUpgrade: it
 * prints the chip ID on standard output and maps the chunk callbacks onto a progress bar on
 * standard error. The pedal's result becomes the session's exit status.
 */
#include "ConsoleOutput.h"
#include "FlashTool.h"

#include "ExitStatus.h"
#include "Invocation.h"
#include "PedalSession.h"
#include "app/BoundedFile.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareUpgrade.h"

#include <QCommandLineParser>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// A bar of 40 cells on standard error, redrawn in place; only on a terminal,
// so that logs and pipes get no control characters.
class ProgressBar {
public:
    // isatty returns 1 only for a terminal. A redirected standard error leaves m_terminal false,
    // so show() draws nothing there.
    ProgressBar() : m_terminal(::isatty(STDERR_FILENO) == 1) {}
    // An early return still ends a drawn bar's line.
    ~ProgressBar() { finish(); }

    void setTotal(int total) { m_total = total; }
    void show(int done)
    {
        // Nothing is drawn before setTotal has given a positive count, which also keeps the
        // division below from dividing by zero.
        if (!m_terminal || m_total <= 0)
            return;
        constexpr int Cells = 40;
        // The product is taken in 64 bits so large counts cannot overflow. Example: 100 of 200
        // chunks gives 100 * 40 / 200 = 20 filled cells.
        const int filled = int(qint64(done) * Cells / m_total);
        // The carriage return moves back to the start of the line, so each call overwrites the
        // previous bar instead of adding a line.
        std::fprintf(stderr, "\r[%s%s] %d/%d chunks", QByteArray(filled, '#').constData(),
                     QByteArray(Cells - filled, '.').constData(), done, m_total);
        std::fflush(stderr);
        m_drawn = true;
    }
    // Ends the drawn line so that later output starts on its own line. Calling it twice prints one
    // newline only, since m_drawn is cleared.
    void finish()
    {
        if (m_drawn)
            std::fprintf(stderr, "\n");
        m_drawn = false;
    }

private:
    bool m_terminal;
    bool m_drawn = false;
    int m_total = 0;
};

// The carried firmware numbers one by one, "5, 6, 7 or 8".
QString carriedChoices()
{
    QStringList texts;
    for (const int number : FirmwareImage::firmware_numbers())
        texts << QString::number(number);
    // Example: for 5, 6, 7, 8 the last is taken off, leaving "5, 6, 7" joined with " or 8". A
    // single number comes back alone, and an empty list gives an empty text.
    const QString last = texts.isEmpty() ? QString() : texts.takeLast();
    return texts.isEmpty() ? last : texts.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

}  // namespace

// The first and last numbers of the list, as in "5 to 8". A single number is given alone, and no
// numbers give an empty text.
QString FlashTool::carriedRange()
{
    const QList<int> numbers = FirmwareImage::firmware_numbers();
    if (numbers.size() < 2)
        return numbers.isEmpty() ? QString() : QString::number(numbers.first());
    return QStringLiteral("%1 to %2").arg(numbers.first()).arg(numbers.last());
}

void FlashTool::addOptions(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("firmware"),
                      QStringLiteral("flash: the carried firmware to write, %1 (the newest by default).").arg(carriedRange()),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("fast"),
                      QStringLiteral("flash: send each frame in one write, the line at 8E1, without pauses.")});
    parser.addOption({QStringLiteral("verify"),
                      QStringLiteral("flash: read the image back before the version record is written.")});
}

int FlashTool::handle(const Invocation &run)
{
    Request request;
    // Usage errors end the command here, with their own status.
    if (const int status = prepare(run.parser(), &request); status != Success)
        return status;
    return run.withPedal([&](PedalSession &session) { return FlashTool(session).flash(request); });
}

int FlashTool::prepare(const QCommandLineParser &parser, Request *request)
{
    const bool fromFile = parser.isSet(QStringLiteral("file"));
    const bool named = parser.isSet(QStringLiteral("firmware"));
    request->fast = parser.isSet(QStringLiteral("fast"));
    request->verify = parser.isSet(QStringLiteral("verify"));
    // A file is recorded as the newest firmware carried.
    request->number = FirmwareImage::newestNumber();
    QString error;
    if (fromFile) {
        // A file larger than any image is refused unread.
        const QString path = parser.value(QStringLiteral("file"));
        // The bound lets BoundedFile report TooLarge from the size alone.
        const BoundedFile file(path, FirmwareImage::MaxBytes);
        if (file.outcome() == BoundedFile::Outcome::TooLarge) {
            err(QStringLiteral("%1: the firmware image of %2 bytes is larger than the %3 bytes of flash "
                               "below the version record")
                    .arg(path)
                    .arg(file.size())
                    .arg(FirmwareImage::MaxBytes));
            return UsageError;
        }
        if (!file.ok()) {
            err(path + QStringLiteral(": ") + file.errorString());
            return UsageError;
        }
        request->image = file.bytes();
    } else {
        if (named) {
            bool ok = false;
            // toInt fails on text such as "7x", and any number not carried is refused as well.
            request->number = parser.value(QStringLiteral("firmware")).toInt(&ok);
            if (!ok || !FirmwareImage::firmware_numbers().contains(request->number)) {
                err(QStringLiteral("--firmware takes %1, not \"%2\".")
                        .arg(carriedChoices(), parser.value(QStringLiteral("firmware"))));
                return UsageError;
            }
        }
        const std::optional<QByteArray> bytes =
            FirmwareImage::loadResource(FirmwareImage::resourceName(request->number), &error);
        if (!bytes) {
            err(error);
            return UsageError;
        }
        request->image = *bytes;
    }
    // Both sources pass this check, so a carried resource is validated like a file.
    if (!FirmwareImage::fromBytes(request->image, &error)) {
        err(error);
        return UsageError;
    }
    return Success;
}

int FlashTool::flash(const Request &request)
{
    // The session's prompts serve both as the log and as the prompts.
    FirmwareUpgrade upgrade(m_session.communication(), m_session.prompts(), m_session.prompts(),
                            m_session.clock());
    // No Connect has synchronised with this bootloader.
    upgrade.synchroniseFirst = true;
    upgrade.onChipId = [](std::uint16_t id) { out(QStringLiteral("Chip ID: ") + hex(id, 4)); };
    ProgressBar bar;
    upgrade.onChunk = [&bar](int index) { bar.show(index); };
    FirmwareUpgrade::Options options;
    options.transfer = request.fast ? BootloaderProtocol::Transfer::Fast : BootloaderProtocol::Transfer::Paced;
    options.verify = request.verify;
    int total = 0;
    // The count is kept so that success can draw the bar full.
    upgrade.onChunkCount = [&](int chunks) {
        total = chunks;
        bar.setTotal(chunks);
    };
    const PedalResult flashed = upgrade.upgradeImage(request.image, request.number, options);
    // On success the bar is drawn full at the announced count, whatever index the last onChunk
    // gave. On failure it stays where it stopped.
    if (flashed)
        bar.show(total);
    // Ends the bar's line before the exit status can print its messages on standard error.
    bar.finish();
    return m_session.exitStatus(flashed);
}
