/*
 * Carries every exchange with the pedal over the D2XX transport. Message texts become bytes in
 * output_buffer and are written; replies are polled for against a deadline, read in chunks into
 * received_reply and fed to a ReplyDecoder. Two locks share the link: an Exchange, marked by a
 * non-empty m_exchangeName, covers one request and its reply, and a Hold, counted by m_holdCount
 * and tied to the clock's wait depth, covers long work. Waits run the event loop through the
 * clock, so handlers can run nested; intrudes() compares wait depths to tell the holder's own code
 * from code nested in its waits. Reply faults are shown through the prompts or kept in
 * m_heldFailure, and finishReply lists accepted values in the log.
 */
#include "device/Communication.h"

#include "app/LogSink.h"
#include "app/PauseClock.h"
#include "app/UserPrompts.h"
#include "device/D2XXUnit.h"
#include "device/HexText.h"
#include "device/PedalCommand.h"
#include "device/ReplyDecoder.h"

#include <algorithm>
#include <utility>

namespace {

// Milliseconds that n bytes take on a 115200-baud 8N1 line, rounded up.
int wireMs(qsizetype bytes)
{
    // Each byte is 10 bits on the line (start, 8 data, stop), and adding 115199 before dividing
    // rounds up: 12 bytes give 120000 / 115200, so 2 ms.
    return int((qint64(bytes) * 10 * 1000 + 115200 - 1) / 115200);
}

}  // namespace

Communication::Communication(D2XXUnit &transport, LogSink &log, UserPrompts &prompts,
                             PauseClock &clock)
    : m_transport(transport), m_log(log), m_prompts(prompts), m_clock(clock)
{
}

int Communication::replyDeadlineMs(int expectedValues, int startTimeoutMs)
{
    // A negative count is taken as zero. If the longest valid reply were 12 bytes, the deadline
    // would be 2000 + 2 * 2 = 2004 ms.
    return startTimeoutMs + 2 * wireMs(ReplyDecoder::maxReplyBytes(std::max(expectedValues, 0)));
}

Communication::Exchange::~Exchange()
{
    // A moved-from Exchange has a null owner, so only the last object holding the link ends the
    // exchange.
    if (m_owner)
        m_owner->endExchange();
}

std::optional<Communication::Exchange> Communication::beginExchange(const QString &what)
{
    // The exchange is checked before the hold, so the log names whichever exchange the caller
    // would have taken the reply of.
    if (exchangeActive()) {
        m_log.PrintToConsole(QStringLiteral("Busy: %1 refused while the %2 waits for the pedal")
                                 .arg(what, m_exchangeName));
        return std::nullopt;
    }
    // Only code nested in the holder's waits is refused; the holder, at its own depth, may still
    // start exchanges.
    if (intrudes()) {
        m_log.PrintToConsole(QStringLiteral("Busy: %1 refused while the %2 holds the pedal").arg(what, m_holder));
        return std::nullopt;
    }
    // An empty name is replaced because exchangeActive() tests for a non-empty name; without this,
    // an unnamed exchange would leave the link looking free.
    m_exchangeName = what.isEmpty() ? QStringLiteral("exchange") : what;
    if (onBusyChanged)
        onBusyChanged(true);
    return Exchange(this);
}

void Communication::endExchange()
{
    // Clearing the name is what frees the link for exchangeActive().
    m_exchangeName.clear();
    if (onBusyChanged)
        onBusyChanged(false);
}

Communication::Hold::~Hold()
{
    if (m_owner)
        m_owner->releaseHold();
}

bool Communication::intrudes() const
{
    // Without a hold nothing intrudes; with one, a wait depth above the one recorded in hold()
    // means this code runs inside one of the holder's waits.
    return held() && m_clock.waitDepth() > m_holdDepth;
}

std::optional<Communication::Hold> Communication::hold(const QString &what)
{
    // Long work never starts inside an exchange's wait, nor inside another
    // work's: it would run between their messages.
    if (exchangeActive() || intrudes()) {
        m_log.PrintToConsole(QStringLiteral("Busy: the %1 refused while the %2 %3 the pedal")
                                 .arg(what, exchangeActive() ? m_exchangeName : m_holder,
                                      exchangeActive() ? QStringLiteral("waits for") : QStringLiteral("holds")));
        return std::nullopt;
    }
    // A hold taken again only counts up: the name, the depth and the callbacks stay from the
    // first, and only the last release frees the link.
    if (m_holdCount++ > 0)
        return Hold(this);
    m_holder = what.isEmpty() ? QStringLiteral("work") : what;
    // Recorded so intrudes() can tell the holder's code from code nested in its waits.
    m_holdDepth = m_clock.waitDepth();
    if (onHoldChanged)
        onHoldChanged(m_holder);
    if (onBusyChanged)
        onBusyChanged(true);
    return Hold(this);
}

void Communication::releaseHold()
{
    // Inner releases only count down; the last one clears the holder and tells the listeners.
    if (--m_holdCount > 0)
        return;
    m_holder.clear();
    if (onHoldChanged)
        onHoldChanged(QString());
    if (onBusyChanged)
        onBusyChanged(false);
}

void Communication::countValues(qsizetype valuesNow, qsizetype *counted)
{
    // Only growth is reported, and *counted keeps its maximum, so no value is counted twice:
    // counted 3 and 7 now gives onTraffic(4), then counted 7.
    if (valuesNow > *counted && onTraffic)
        onTraffic(valuesNow - *counted);
    *counted = std::max(*counted, valuesNow);
}

bool Communication::discardStrayBytes()
{
    // The queue count is read before the purge only for the log line; a driver failure in either
    // step returns false, and nothing is logged.
    if (m_transport.QueryFTQueueStatus() != 0)
        return false;
    const std::uint32_t stray = m_transport.rx_queue_count;
    if (m_transport.PurgeFTReceive() != 0)
        return false;
    if (stray > 0)
        m_log.PrintToConsole(QStringLiteral("Discarded %1 stray bytes").arg(stray));
    return true;
}

PedalResult Communication::written(const QString &what) const
{
    // A write that send_message refused fails without a box, since only the log was told;
    // otherwise a zero driver status and a pedal still present mean it went out.
    if (m_writeRefused)
        return PedalResult::failedUntold(
            QStringLiteral("%1 was not sent: the %2 holds the pedal until it ends").arg(what, m_holder));
    if (m_transport.ft_status == 0 && !m_transport.device_gone)
        return PedalResult::done();
    return PedalResult::failed(QStringLiteral("%1 was not sent: %2").arg(what, m_transport.last_failure));
}

PedalResult Communication::busy(const QString &what) const
{
    if (exchangeActive())
        return PedalResult::failedUntold(QStringLiteral("The %1 was not started: the %2 waits for the pedal")
                                             .arg(what, m_exchangeName));
    return PedalResult::failedUntold(
        QStringLiteral("The %1 was not started: the %2 holds the pedal").arg(what, m_holder));
}

PedalResult Communication::replyResult(Reply reply, const QString &what) const
{
    // Refused leaves the switch, so the reason stored by finishReply is reported; the other cases
    // use fixed texts.
    switch (reply) {
    case Reply::Decoded:
        return PedalResult::done();
    case Reply::NoReply:
        return PedalResult::failed(QStringLiteral("No reply from the pedal to the %1").arg(what));
    case Reply::TransportError:
        return PedalResult::failed(QStringLiteral("The reply to the %1 could not be read: %2")
                                       .arg(what, m_transport.last_failure));
    case Reply::Incomplete:
        return PedalResult::failed(QStringLiteral("The reply to the %1 stopped short").arg(what));
    case Reply::Refused:
        break;
    }
    return PedalResult::failed(QStringLiteral("The reply to the %1 was refused: %2").arg(what, m_lastRefusal));
}

void Communication::send_message(const QString &text, int n, bool purgeFirst)
{
    // Nested inside long work's wait, a message would reach the pedal between
    // or inside the work's exchanges.
    m_writeRefused = intrudes();
    // The flag stays set for written(), which callers check after sending; the next send_message
    // sets it again.
    if (m_writeRefused) {
        m_log.PrintToConsole(QStringLiteral("Busy: %1 not sent while the %2 holds the pedal").arg(text, m_holder));
        return;
    }
    // Clamping keeps convertHexPairs and the write within output_buffer; a negative n sends
    // nothing.
    n = std::clamp(n, 0, int(D2XXUnit::BufferSize));
    convertHexPairs(text, m_transport.output_buffer.data(), n);
    if (purgeFirst)
        m_transport.PurgeFTTransmit();
    m_transport.WriteFTDevice(std::uint32_t(n));
    // Traffic is counted only when the driver reported success.
    if (m_transport.ft_status == 0 && onTraffic)
        onTraffic(n);
}

void Communication::write_dsp_message(const QString &prefix, std::uint16_t address,
                                      std::uint32_t value)
{
    // The live parameter message with the prefix as its command.
    const QString text = liveParameterMessage(address, value, prefix);
    // Two hex digits make one byte, so a 16-digit text gives 8; the mask keeps the count within
    // one byte's range.
    const int n = int((text.size() / 2) & 0xFF);
    m_log.PrintToConsole(QStringLiteral("write to DSP msg: ") + text);
    send_message(text, n, false);
}

Communication::Wait Communication::waitForBytes(std::int64_t deadline)
{
    // The driver is checked first, then the queue, then the deadline, so bytes already waiting at
    // the deadline are still taken.
    for (;;) {
        if (m_transport.QueryFTQueueStatus() != 0)
            return Wait::Failed;
        if (m_transport.rx_queue_count > 0)
            return Wait::Bytes;
        if (m_clock.elapsedMs() >= deadline)
            return Wait::Silence;
        // Never a busy loop, not even for the bootloader's quick answers.
        m_clock.processEvents(PollMs);
    }
}

std::optional<QByteArray> Communication::readSome(std::uint32_t limit)
{
    const std::uint32_t n = m_transport.ReadFTDevice(limit);
    if (m_transport.ft_status != 0)
        return std::nullopt;
    const QByteArray chunk(reinterpret_cast<const char *>(m_transport.input_buffer.data()), int(n));
    // Appending keeps every byte of the reply across reads, for decode_reply and for the empty
    // check in receive.
    received_reply.append(chunk);
    return chunk;
}

Communication::Reply Communication::receive_reply(int expectedValues, int startTimeoutMs)
{
    return receive(expectedValues, startTimeoutMs, false);
}

Communication::Reply Communication::receive_values(int expectedValues, int startTimeoutMs)
{
    return receive(expectedValues, startTimeoutMs, true);
}

Communication::Reply Communication::receive(int expectedValues, int startTimeoutMs, bool keepShort)
{
    // Called on its own, the receive is an exchange by itself; inside a
    // request's exchange it is part of that one.
    const std::optional<Exchange> own =
        exchangeActive() ? std::nullopt : beginExchange(QStringLiteral("reply"));

    received_reply.clear();
    // A failure held back from an earlier receive is dropped here.
    m_heldFailure.reset();
    ReplyDecoder decoder(expectedValues);
    const qsizetype limit = ReplyDecoder::maxReplyBytes(expectedValues);
    // The deadline is fixed once on the clock, so a slow trickle of bytes cannot extend it.
    const std::int64_t deadline = m_clock.elapsedMs() + replyDeadlineMs(expectedValues, startTimeoutMs);
    bool transmitPurged = false;
    qsizetype counted = 0;
    for (;;) {
        const Wait wait = waitForBytes(deadline);
        if (wait == Wait::Failed)
            return Reply::TransportError;
        if (wait == Wait::Silence)
            break;
        // The transmit purge runs once per receive, at the first bytes.
        if (!transmitPurged) {
            // The request is answered: nothing of it may still go out.
            if (m_transport.PurgeFTTransmit() != 0)
                return Reply::TransportError;
            transmitPurged = true;
        }
        // Never more than the longest valid reply; once it is whole, one byte
        // more is enough to know it is too long.
        const auto room = std::uint32_t(std::max<qsizetype>(1, limit - received_reply.size()));
        // With a limit of 20 and 20 bytes already in, room is still 1, so an extra byte is read
        // and the decoder can see the reply is too long.
        const std::optional<QByteArray> chunk = readSome(room);
        if (!chunk)
            return Reply::TransportError;
        const ReplyDecoder::State state = decoder.feed(*chunk);
        countValues(decoder.values().size(), &counted);
        // A failed decoder stops the read at once; any other incomplete state keeps waiting until
        // silence or the deadline.
        if (state != ReplyDecoder::State::Complete) {
            if (decoder.state() == ReplyDecoder::State::Failed)
                break;
            continue;
        }
        // Every value is in: a short look for anything that follows.
        m_clock.processEvents(ReplyCheckMs);
        if (m_transport.QueryFTQueueStatus() != 0)
            return Reply::TransportError;
        // A byte found in the check is fed, so finishReply judges the decoder's state after it.
        if (m_transport.rx_queue_count > 0) {
            const std::optional<QByteArray> more = readSome(1);
            if (!more)
                return Reply::TransportError;
            decoder.feed(*more);
        }
        // Reached also when the check found nothing: the reply is whole.
        break;
    }
    // What is left of a refused reply must not be taken for the next one.
    if (m_transport.PurgeFTReceive() != 0)
        return Reply::TransportError;
    // Only an empty received_reply is NoReply; bytes that came and then stopped go to finishReply
    // as a partial or failed reply.
    if (received_reply.isEmpty()) {
        tellReplyFailure(QStringLiteral("No reply from the pedal"), QString::fromLatin1(SilenceAdvice));
        return Reply::NoReply;
    }
    return finishReply(decoder, keepShort);
}

void Communication::tellReplyFailure(const QString &text, const QString &advice)
{
    // A newly held failure replaces any earlier one.
    if (hold_reply_failures)
        m_heldFailure.emplace(text, advice);
    else
        m_prompts.showFailure(text, advice);
}

void Communication::showHeldFailure()
{
    // std::exchange empties the held failure before showing it, so a second call shows nothing.
    if (const auto held = std::exchange(m_heldFailure, std::nullopt))
        m_prompts.showFailure(held->first, held->second);
}

Communication::Reply Communication::decode_reply(int expectedValues)
{
    ReplyDecoder decoder(expectedValues);
    // Decodes received_reply as it stands, without reading; keepShort defaults to false, so a
    // short reply is refused.
    decoder.feed(received_reply);
    return finishReply(decoder);
}

Communication::Reply Communication::finishReply(const ReplyDecoder &decoder, bool keepShort)
{
    switch (decoder.state()) {
    case ReplyDecoder::State::Failed:
        m_lastRefusal = decoder.error();
        tellReplyFailure(m_lastRefusal, QString::fromLatin1(GarbleAdvice));
        return Reply::Refused;
    case ReplyDecoder::State::Partial:
        // receive_values keeps a short reply: it falls through to the listing and returns
        // Incomplete.
        if (keepShort)
            break;
        m_lastRefusal = QStringLiteral("Incomplete reply from the pedal: %1 of %2 values")
                            .arg(decoder.values().size())
                            .arg(decoder.expectedValues());
        tellReplyFailure(m_lastRefusal, QString::fromLatin1(GarbleAdvice));
        return Reply::Refused;
    case ReplyDecoder::State::Complete:
        break;
    }

    // Only an accepted reply replaces received_bytes_array; a refused one leaves it unchanged.
    received_bytes_array = decoder.values();
    const qsizetype count = received_bytes_array.size();
    m_log.PrintToConsole(QStringLiteral("num of bytes received: ") + QString::number(count));
    m_log.PrintToConsole(QStringLiteral("received_bytes_array size: ") + QString::number(count));
    // In a dump, the number of lines is the address span cut to the values received: start 0 and
    // end 16383 with 100 values in gives 100 lines numbered by address.
    const qsizetype listed =
        !list_reply_values ? 0
        : eeprom_read_active
            ? std::clamp<qsizetype>(qsizetype(eeprom_end_address) - eeprom_start_address + 1, 0, count)
            : count;
    // One batch: a whole EEPROM dump is 16,384 lines.
    QStringList lines;
    lines.reserve(listed);
    for (qsizetype i = 0; i < listed; ++i) {
        const qsizetype number = eeprom_read_active ? eeprom_start_address + i : i;
        lines.append(listingLine(number, std::uint8_t(received_bytes_array.at(i))));
    }
    if (!lines.isEmpty())
        m_log.PrintLinesToConsole(lines);
    return decoder.state() == ReplyDecoder::State::Complete ? Reply::Decoded : Reply::Incomplete;
}

QString Communication::listingLine(qsizetype number, std::uint8_t byte)
{
    // The number is decimal and the value two hex digits, as 7 and 10 give "7:    0A".
    return QString::number(number) + QLatin1String(":    ") + hexDigits(byte, 2);
}

QString Communication::receive_reply_text(int startTimeoutMs)
{
    const std::optional<Exchange> own =
        exchangeActive() ? std::nullopt : beginExchange(QStringLiteral("reply"));

    received_reply.clear();
    const std::int64_t start = m_clock.elapsedMs();
    // Silence or a driver failure before the start time-out returns empty, with no box.
    if (waitForBytes(start + startTimeoutMs) != Wait::Bytes)
        return {};
    if (firmware_upgrade_mode) {
        // The bootloader answers one byte: take what is there and go on.
        if (!readSome(TextReplyLimit))
            return {};
    } else {
        // Free text of unknown length: read until the line has been quiet
        // for ReplyGapMs, with a limit on both bytes and time.
        const std::int64_t deadline = start + startTimeoutMs + 2 * wireMs(TextReplyLimit);
        std::int64_t lastByteAt = m_clock.elapsedMs();
        while (received_reply.size() < TextReplyLimit) {
            if (m_transport.QueryFTQueueStatus() != 0)
                return {};
            const std::int64_t now = m_clock.elapsedMs();
            if (m_transport.rx_queue_count > 0) {
                if (!readSome(std::uint32_t(TextReplyLimit - received_reply.size())))
                    return {};
                // Each read restarts the gap; the time was taken before the read.
                lastByteAt = now;
            } else if (now - lastByteAt > ReplyGapMs || now >= deadline) {
                break;
            }
            m_clock.processEvents(PollMs);
        }
    }
    m_log.PrintToConsole(QStringLiteral("num of bytes received: ")
                         + QString::number(received_reply.size()));
    // Leftover bytes are dropped so they are not taken for the next reply; the purge's result is
    // not checked.
    m_transport.PurgeFTReceive();
    // In upgrade mode only the first byte is returned, even if more were read.
    if (firmware_upgrade_mode)
        return toHexText(received_reply.left(1));
    return QString::fromUtf8(received_reply);
}
