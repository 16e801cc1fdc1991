/*
 * Wraps a SimulatedPedalDriver as an FtDriver, passing every call through while recording the
 * writes and the parities set, and optionally tampering with what the host reads. With lateBy
 * zero, reads and queue status go straight to the pedal; otherwise collect() drains the pedal into
 * m_held, stamping each byte with now(), and due() exposes only bytes at least lateBy ms old. Both
 * read paths then pass the bytes through the garble and lose counters. Opening, closing or an Rx
 * purge empties the held bytes, and `now` must be set before lateBy is made nonzero.
 */
#pragma once

#include "device/FtDriver.h"
#include "device/SimulatedPedalDriver.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>

// The simulated pedal's driver, with every write kept as it went out, line
// faults that replace or lose one answer byte read by the host, and a line that
// hands answer bytes on late, as a USB serial chip holding a short answer
// until its latency timer runs out does.
class RecordingPedalDriver final : public FtDriver {
public:
    explicit RecordingPedalDriver(SimulatedPedalDriver &pedal) : m_pedal(pedal) {}

    QString driverName() const override { return m_pedal.driverName(); }
    FtStatus listDeviceCount(std::uint32_t &count) override { return m_pedal.listDeviceCount(count); }
    FtStatus listSerialNumber(std::uint32_t index, char *buffer) override
    {
        return m_pedal.listSerialNumber(index, buffer);
    }
    FtStatus listDescription(std::uint32_t index, char *buffer) override
    {
        return m_pedal.listDescription(index, buffer);
    }
    FtStatus openBySerialNumber(const char *serial, FtHandle &handle) override
    {
        m_held.clear();
        return m_pedal.openBySerialNumber(serial, handle);
    }
    FtStatus close(FtHandle handle) override
    {
        m_held.clear();
        return m_pedal.close(handle);
    }
    FtStatus getQueueStatus(FtHandle handle, std::uint32_t &rxBytes) override
    {
        // Without lateBy the pedal's own count is reported; with it, only bytes that have waited
        // lateBy ms, so a short answer looks absent until its time comes.
        if (!lateBy)
            return m_pedal.getQueueStatus(handle, rxBytes);
        const FtStatus status = collect(handle);
        rxBytes = due();
        return status;
    }
    FtStatus read(FtHandle handle, std::uint8_t *buffer, std::uint32_t toRead,
                  std::uint32_t &bytesRead) override
    {
        FtStatus status = ft::Ok;
        if (!lateBy) {
            status = m_pedal.read(handle, buffer, toRead, bytesRead);
        } else {
            status = collect(handle);
            // Held bytes stay in arrival order, so the due ones are the front run: toRead 8 with 3
            // due hands over 3 and leaves the rest held.
            bytesRead = std::min(toRead, due());
            for (std::uint32_t i = 0; i < bytesRead; ++i) {
                buffer[i] = m_held.front().byte;
                m_held.pop_front();
            }
        }
        // answerBytes counts across all reads, so the n-th byte can fall in any call; a lost byte
        // is skipped and the buffer compacted in place, which works because kept never passes i.
        // With loseAnswerByte 2, a read of A B C leaves A C.
        std::uint32_t kept = 0;
        for (std::uint32_t i = 0; i < bytesRead; ++i) {
            ++answerBytes;
            if (answerBytes == loseAnswerByte)
                continue;
            buffer[kept++] = answerBytes == garbleAnswerByte ? 0x42 : buffer[i];
        }
        bytesRead = kept;
        return status;
    }
    FtStatus write(FtHandle handle, const std::uint8_t *buffer, std::uint32_t toWrite,
                   std::uint32_t &bytesWritten) override
    {
        writes << QByteArray(reinterpret_cast<const char *>(buffer), int(toWrite));
        return m_pedal.write(handle, buffer, toWrite, bytesWritten);
    }
    FtStatus setBaudRate(FtHandle handle, std::uint32_t baudRate) override
    {
        return m_pedal.setBaudRate(handle, baudRate);
    }
    FtStatus setDataCharacteristics(FtHandle handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                    std::uint8_t parity) override
    {
        parities << parity;
        return m_pedal.setDataCharacteristics(handle, wordLength, stopBits, parity);
    }
    FtStatus purge(FtHandle handle, std::uint32_t mask) override
    {
        if (mask & ft::PurgeRx)
            m_held.clear();
        return m_pedal.purge(handle, mask);
    }

    QByteArray sent() const { return writes.join(); }

    QList<QByteArray> writes;
    QList<int> parities;
    int answerBytes = 0;
    int garbleAnswerByte = 0;  // the n-th answer byte read is replaced by 0x42; 0 = off
    int loseAnswerByte = 0;    // the n-th answer byte read never reaches the host; 0 = off
    // Answer bytes reach the host this many ms (of `now`) after they arrived.
    int lateBy = 0;
    std::function<std::int64_t()> now;

private:
    struct Held {
        std::int64_t arrivedAt;
        std::uint8_t byte;
    };
    // Moves everything the pedal has queued into m_held so each byte is stamped when first seen; a
    // failing status or an empty queue returns before reading.
    FtStatus collect(FtHandle handle)
    {
        std::uint32_t waiting = 0;
        FtStatus status = m_pedal.getQueueStatus(handle, waiting);
        if (status != ft::Ok || waiting == 0)
            return status;
        QByteArray bytes(int(waiting), '\0');
        std::uint32_t got = 0;
        status = m_pedal.read(handle, reinterpret_cast<std::uint8_t *>(bytes.data()), waiting, got);
        for (std::uint32_t i = 0; i < got; ++i)
            m_held.push_back({now(), std::uint8_t(bytes.at(int(i)))});
        return status;
    }
    std::uint32_t due() const
    {
        std::uint32_t n = 0;
        // Stops at the first byte not yet old enough: with lateBy 16 and now 20, a byte stamped at
        // 4 is due and one stamped at 5 is not.
        while (n < m_held.size() && m_held[n].arrivedAt + lateBy <= now())
            ++n;
        return n;
    }

    SimulatedPedalDriver &m_pedal;
    std::deque<Held> m_held;
};
