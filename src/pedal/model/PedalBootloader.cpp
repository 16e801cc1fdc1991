/*
 * Simulates a serial bootloader one byte at a time. receive() gathers bytes into frames whose
 * length frameLength() works out from the current phase. handleFrame() passes each complete frame
 * to a handler for that phase, which moves the phase on, and answerFrame() turns the handler's
 * answer into timed replies, with any injected faults applied. The handlers read and write the
 * flash shared through PedalState, plus private RAM, system-memory and option-byte arrays that
 * memoryFor() locates. A flash change raises a flag that takePersistentChange() hands out once,
 * and an accepted Go waits, with any bytes received after it, until takeGo() collects it.
 */
#include "model/PedalBootloader.h"

namespace {

constexpr std::uint32_t SystemMemoryBase = 0x1FFFF000;
constexpr int SystemMemorySize = 2048;
constexpr std::uint32_t OptionBytesBase = 0x1FFFF800;
// Read protection off (0xA5), user options and data at their defaults, no
// write protection; each byte followed by its complement.
constexpr unsigned char OptionBytes[16] = {0xA5, 0x5A, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00,
                                           0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};
// Whole flash pages; every page number in an erase list must be below this.
constexpr int FlashPages = PedalState::FlashSize / PedalState::FlashPageSize;

// The commands Get lists, in its order.
constexpr std::uint8_t CommandList[] = {0x00, 0x01, 0x02, 0x11, 0x21, 0x31, 0x43};

// XOR of `count` bytes starting at `from`, used as the checksum of address, data and erase frames;
// for example, 08 00 00 00 gives 0x08.
std::uint8_t xorOf(const QByteArray &bytes, int from, int count)
{
    std::uint8_t x = 0;
    for (int i = from; i < from + count; ++i)
        x ^= std::uint8_t(bytes.at(i));
    return x;
}

// Eight upper-case hex digits, zero-padded, so 0x08000000 logs as "08000000".
QString hex32(std::uint32_t v)
{
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

// Reads a little-endian word by shifting bytes in from the highest one down; for example, 00 50 00
// 20 gives 0x20005000. The caller makes sure four bytes exist at `offset`.
std::uint32_t le32(const QByteArray &bytes, std::uint32_t offset)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(bytes.at(int(offset) + i));
    return v;
}

}  // namespace

// Flash is not held here but in m_state.flash, shared with the rest of the model; RAM and system
// memory start zero-filled.
PedalBootloader::PedalBootloader(PedalState &state, PedalLog &log, const PedalFaults &faults)
    : m_state(state),
      m_log(log),
      m_faults(faults),
      m_ram(PedalState::RamSize, 0),
      m_systemMemory(SystemMemorySize, 0),
      m_optionBytes(reinterpret_cast<const char *>(OptionBytes), sizeof OptionBytes)
{
}

// Drops any partial frame and any uncollected Go, so only a sync byte is accepted next; memory
// contents and the persistent-change flag are kept.
void PedalBootloader::reset()
{
    m_phase = Phase::WaitSync;
    m_frame.clear();
    m_go.reset();
    m_frames = 0;  // an injected NACK counts frames from power-up
}

// Reports a flash change once: the flag is cleared as it is read.
bool PedalBootloader::takePersistentChange()
{
    const bool changed = m_persistentChange;
    m_persistentChange = false;
    return changed;
}

// The reset is needed because moving from an optional leaves it holding a moved-from value.
std::optional<PedalBootloader::Go> PedalBootloader::takeGo()
{
    auto go = std::move(m_go);
    m_go.reset();
    return go;
}

// Checks the first two words at `offset`: the stack pointer must lie above RamBase and at most at
// the top of RAM, and the reset vector must have bit 0 set and, with that bit cleared, point into
// flash. For example, the words 0x20005000 and 0x08000131 give the code address 0x08000130.
bool PedalBootloader::plausibleVectorTable(const QByteArray &flash, std::uint32_t offset)
{
    if (offset + 8 > std::uint32_t(flash.size()))
        return false;
    const std::uint32_t sp = le32(flash, offset);
    const std::uint32_t reset = le32(flash, offset + 4);
    const bool spInRam = sp > PedalState::RamBase && sp <= PedalState::RamBase + PedalState::RamSize;
    const std::uint32_t code = reset & ~1u;
    const bool resetInFlash = (reset & 1u) != 0 && code >= PedalState::FlashBase
                              && code < PedalState::FlashBase + PedalState::FlashSize;
    return spInRam && resetInFlash;
}

// Bytes the current frame needs before it can be handled; for data and erase frames this depends
// on the first byte. An address frame is four address bytes plus their XOR, and a read length is N
// plus its complement.
int PedalBootloader::frameLength() const
{
    switch (m_phase) {
    case Phase::WaitSync:
    case Phase::Command:
    case Phase::Complement:
        return 1;
    case Phase::Address:
        return 5;
    case Phase::ReadLength:
        return 2;
    // For example, N = 3 gives 6 bytes: N, four data bytes and a checksum.
    case Phase::WriteData:
        // N, N + 1 data bytes, checksum
        return m_frame.isEmpty() ? 1 : 1 + std::uint8_t(m_frame.at(0)) + 1 + 1;
    case Phase::Erase:
        if (m_frame.isEmpty())
            return 1;
        if (std::uint8_t(m_frame.at(0)) == 0xFF)
            return 2;  // global erase: 0xFF, 0x00
        // For example, N = 1 gives 4 bytes: N, two page numbers and a checksum.
        return 1 + std::uint8_t(m_frame.at(0)) + 1 + 1;
    }
    return 1;
}

PedalReplies PedalBootloader::receive(const QByteArray &bytes, std::int64_t atUs)
{
    PedalReplies replies;
    for (int i = 0; i < bytes.size(); ++i) {
        // Once a Go has been accepted, the rest of this call's bytes are not for the bootloader;
        // they are kept with the Go for whoever takes it.
        if (m_go) {
            m_go->leftover.append(bytes.mid(i));
            break;
        }
        const auto byte = std::uint8_t(bytes.at(i));
        if (m_phase == Phase::WaitSync && byte != Sync)
            continue;  // noise before the autobaud byte is not seen
        // The first byte of the next frame (a command's complement is its
        // second): an injected stray ACK goes out now, before any answer.
        if (m_frame.isEmpty() && m_phase != Phase::Complement && m_faults.strayAck.covers(m_frames + 1)) {
            m_log.note(
                QStringLiteral("bootloader: stray ACK at the start of frame %1 (injected fault)").arg(m_frames + 1));
            replies.append({QByteArray(1, char(Ack)), atUs});
        }
        m_frame.append(char(byte));
        // A frame is handled only when complete, so its bytes may arrive spread over several
        // calls.
        if (m_frame.size() < frameLength())
            continue;
        // handleErase can push this later by the erase time.
        std::int64_t readyAt = atUs;
        // A command byte alone is half a frame: its complement is answered.
        const bool half = m_phase == Phase::Command;
        const QByteArray answer = handleFrame(readyAt);
        m_frame.clear();
        // The command byte returns an empty answer and is not counted; the frame is answered once
        // its complement arrives.
        if (!half)
            answerFrame(answer, readyAt, replies);
    }
    return replies;
}

void PedalBootloader::answerFrame(QByteArray answer, std::int64_t readyAt, PedalReplies &replies)
{
    // handleFrame has already incremented m_frames, so this is the number of the frame being
    // answered.
    const int frame = m_frames;
    // Frames under lateNack were already refused in handleFrame, so `answer` is the NACK here,
    // sent late with the third field set.
    if (m_faults.lateNack.covers(frame)) {
        m_log.note(QStringLiteral("bootloader: NACK of frame %1 held back %2 ms (injected fault)")
                       .arg(frame)
                       .arg(m_faults.lateNackUs / 1000));
        replies.append({answer, readyAt + m_faults.lateNackUs, true});
        return;
    }
    if (m_faults.noAnswer.covers(frame)) {
        m_log.note(QStringLiteral("bootloader: frame %1 not answered (injected fault)").arg(frame));
        return;
    }
    // Fault checks above this line act even on an empty answer; the ones below need a byte to
    // alter.
    if (answer.isEmpty())
        return;
    if (m_faults.garbledAnswer.covers(frame)) {
        answer[0] = char(std::uint8_t(answer.at(0)) ^ 0x02);
        m_log.note(QStringLiteral("bootloader: answer to frame %1 garbled (injected fault)").arg(frame));
    }
    if (!m_faults.duplicateAck.covers(frame)) {
        replies.append({answer, readyAt});
        return;
    }
    m_log.note(QStringLiteral("bootloader: ACK after the answer to frame %1 (injected fault)").arg(frame));
    // With no delay, the extra ACK is joined to the answer so both arrive in one reply.
    if (m_faults.duplicateAckUs == 0) {
        replies.append({answer + QByteArray(1, char(Ack)), readyAt});
        return;
    }
    replies.append({answer, readyAt});
    replies.append({QByteArray(1, char(Ack)), readyAt + m_faults.duplicateAckUs, true});
}

// Going back to Command abandons any multi-frame sequence, so the next byte is read as a new
// command.
QByteArray PedalBootloader::nack(const QString &why)
{
    m_log.ignored(QStringLiteral("bootloader: %1, NACK").arg(why));
    m_phase = Phase::Command;
    return QByteArray(1, char(Nack));
}

// The command byte only records the command; the frame count rises with its complement, so a
// command and its complement count as one frame.
QByteArray PedalBootloader::handleFrame(std::int64_t &readyAt)
{
    if (m_phase == Phase::Command) {
        m_command = Command(std::uint8_t(m_frame.at(0)));
        m_phase = Phase::Complement;
        return {};
    }
    ++m_frames;
    // Checked before dispatch, so a refused frame is not carried out.
    if (m_faults.nack.covers(m_frames) || m_faults.lateNack.covers(m_frames)) {
        const bool syncing = m_phase == Phase::WaitSync;
        QByteArray answer = nack(QStringLiteral("frame %1 refused by the injected fault").arg(m_frames));
        // A refused sync must stay in WaitSync, because nack() would otherwise expect a command.
        if (syncing)
            m_phase = Phase::WaitSync;
        return answer;
    }
    switch (m_phase) {
    case Phase::WaitSync:
        m_phase = Phase::Command;
        m_log.understood(QStringLiteral("bootloader: sync"));
        return QByteArray(1, char(Ack));
    case Phase::Complement:
        return handleCommand();
    case Phase::Address:
        return handleAddress();
    case Phase::ReadLength:
        return handleReadLength();
    case Phase::WriteData:
        return handleWriteData();
    case Phase::Erase:
        return handleErase(readyAt);
    case Phase::Command:
        break;
    }
    return {};
}

QByteArray PedalBootloader::handleCommand()
{
    const auto code = std::uint8_t(m_command);
    // The ~ works on an int, so the result is cast back to a byte; for example, command 0x11 needs
    // 0xEE.
    if (std::uint8_t(m_frame.at(0)) != std::uint8_t(~code))
        return nack(QStringLiteral("command %1 with a bad complement").arg(code, 2, 16, QLatin1Char('0')));
    QByteArray a(1, char(Ack));
    // Single-frame commands end here; the cases that expect more frames set a different phase
    // below.
    m_phase = Phase::Command;
    switch (m_command) {
    case Command::Get:
        // N counts the bytes that follow it, minus one: the version byte plus seven commands makes
        // 8, so N = 7.
        a.append(char(sizeof CommandList));  // N: the version byte and the commands, minus one
        a.append(char(Version));
        a.append(reinterpret_cast<const char *>(CommandList), sizeof CommandList);
        a.append(char(Ack));
        m_log.understood(QStringLiteral("bootloader: Get"));
        return a;
    case Command::GetVersion:
        a.append(char(Version));
        a.append(2, char(0x00));  // the two option bytes of old bootloaders
        a.append(char(Ack));
        m_log.understood(QStringLiteral("bootloader: Get Version"));
        return a;
    case Command::GetId: {
        const std::uint16_t id = m_faults.chipId.value_or(ProductId);
        // N = 1: the two ID bytes that follow, minus one.
        a.append(char(0x01));
        a.append(char(id >> 8));
        a.append(char(id & 0xFF));
        a.append(char(Ack));
        m_log.understood(QStringLiteral("bootloader: Get ID"));
        return a;
    }
    case Command::ReadMemory:
    case Command::Go:
    case Command::WriteMemory:
        m_phase = Phase::Address;
        return a;
    case Command::Erase:
        m_phase = Phase::Erase;
        return a;
    }
    // Reached by any byte that matches no listed command, since m_command is cast from the raw
    // byte.
    return nack(QStringLiteral("unknown command %1").arg(code, 2, 16, QLatin1Char('0')));
}

// Finds the area that holds the whole range from `address` to `address + length`. The sums are
// 64-bit so that addresses near the 32-bit limit cannot wrap. A range that crosses two areas is
// refused. `offset` is written only on success.
QByteArray *PedalBootloader::memoryFor(std::uint32_t address, std::uint32_t length, bool writable,
                                       std::uint32_t *offset)
{
    struct Area {
        std::uint32_t base;
        QByteArray *bytes;
        bool writable;
    };
    const Area areas[] = {
        {PedalState::FlashBase, &m_state.flash, true},
        {PedalState::RamBase, &m_ram, true},
        {SystemMemoryBase, &m_systemMemory, false},
        {OptionBytesBase, &m_optionBytes, false},
    };
    for (const Area &area : areas) {
        const std::uint64_t end = std::uint64_t(area.base) + std::uint64_t(area.bytes->size());
        if (address >= area.base && std::uint64_t(address) + length <= end) {
            if (writable && !area.writable)
                return nullptr;
            *offset = address - area.base;
            return area.bytes;
        }
    }
    return nullptr;
}

QByteArray PedalBootloader::handleAddress()
{
    // The fifth byte must equal the XOR of the four address bytes.
    if (xorOf(m_frame, 0, 4) != std::uint8_t(m_frame.at(4)))
        return nack(QStringLiteral("address frame with a bad checksum"));
    // The address is sent most significant byte first.
    m_address = (std::uint32_t(std::uint8_t(m_frame.at(0))) << 24)
                | (std::uint32_t(std::uint8_t(m_frame.at(1))) << 16)
                | (std::uint32_t(std::uint8_t(m_frame.at(2))) << 8) | std::uint8_t(m_frame.at(3));
    std::uint32_t offset = 0;
    switch (m_command) {
    case Command::ReadMemory:
        // Only the first byte is checked here; the full length is checked in handleReadLength.
        if (!memoryFor(m_address, 1, false, &offset))
            return nack(QStringLiteral("Read Memory at %1, outside memory").arg(hex32(m_address)));
        m_phase = Phase::ReadLength;
        return QByteArray(1, char(Ack));
    case Command::WriteMemory:
        if (m_address % 4 != 0 || !memoryFor(m_address, 4, true, &offset))
            return nack(QStringLiteral("Write Memory at %1, not a word in flash or RAM").arg(hex32(m_address)));
        m_phase = Phase::WriteData;
        return QByteArray(1, char(Ack));
    case Command::Go: {
        // Asking for four writable bytes limits the jump target to flash or RAM.
        QByteArray *memory = memoryFor(m_address, 4, true, &offset);
        if (!memory)
            return nack(QStringLiteral("Go to %1, outside flash and RAM").arg(hex32(m_address)));
        m_log.understood(QStringLiteral("bootloader: Go to %1").arg(hex32(m_address)));
        m_phase = Phase::Command;
        // The Go starts with no leftover bytes; receive() adds any bytes that arrive after this
        // ACK.
        m_go = Go{m_address, {}};
        return QByteArray(1, char(Ack));
    }
    default:
        break;
    }
    return nack(QStringLiteral("address for no command"));
}

QByteArray PedalBootloader::handleReadLength()
{
    // N is the length minus one, so 0x00 to 0xFF reads 1 to 256 bytes.
    const auto n = std::uint8_t(m_frame.at(0));
    if (std::uint8_t(m_frame.at(1)) != std::uint8_t(~n))
        return nack(QStringLiteral("Read Memory length with a bad complement"));
    std::uint32_t offset = 0;
    const QByteArray *memory = memoryFor(m_address, std::uint32_t(n) + 1, false, &offset);
    if (!memory)
        return nack(QStringLiteral("Read Memory of %1 bytes at %2, past the end of memory").arg(n + 1).arg(hex32(m_address)));
    m_phase = Phase::Command;
    m_log.understood(QStringLiteral("bootloader: Read Memory %1 bytes at %2").arg(n + 1).arg(hex32(m_address)));
    return QByteArray(1, char(Ack)) + memory->mid(int(offset), n + 1);
}

QByteArray PedalBootloader::handleWriteData()
{
    // The checksum covers N and the data: for N = 3, bytes 0 to 4 are XORed and compared with byte
    // 5.
    const int count = std::uint8_t(m_frame.at(0)) + 1;
    if (xorOf(m_frame, 0, count + 1) != std::uint8_t(m_frame.at(count + 1)))
        return nack(QStringLiteral("Write Memory data with a bad checksum"));
    if (count % 4 != 0)
        return nack(QStringLiteral("Write Memory of %1 bytes, not whole words").arg(count));
    std::uint32_t offset = 0;
    QByteArray *memory = memoryFor(m_address, std::uint32_t(count), true, &offset);
    if (!memory)
        return nack(QStringLiteral("Write Memory of %1 bytes at %2, past the end of memory").arg(count).arg(hex32(m_address)));
    const QByteArray data = m_frame.mid(1, count);
    if (memory == &m_state.flash) {
        // Flash half-words are programmed only when erased (or to zero).
        for (int i = 0; i < count; i += 2) {
            const bool erased = memory->at(int(offset) + i) == char(0xFF) && memory->at(int(offset) + i + 1) == char(0xFF);
            const bool zero = data.at(i) == 0 && data.at(i + 1) == 0;
            if (!erased && !zero)
                return nack(QStringLiteral("Write Memory at %1 over flash that is not erased").arg(hex32(m_address + std::uint32_t(i))));
        }
        // Only flash writes are reported as persistent; RAM writes are not.
        m_persistentChange = true;
    }
    memory->replace(int(offset), count, data);
    m_phase = Phase::Command;
    m_log.understood(QStringLiteral("bootloader: Write Memory %1 bytes at %2").arg(count).arg(hex32(m_address)));
    return QByteArray(1, char(Ack));
}

QByteArray PedalBootloader::handleErase(std::int64_t &readyAt)
{
    const auto n = std::uint8_t(m_frame.at(0));
    // A global erase is 0xFF followed by a 0x00 checksum.
    if (n == 0xFF) {
        if (m_frame.at(1) != 0x00)
            return nack(QStringLiteral("global erase with a bad checksum"));
        m_state.flash.fill(char(0xFF));
        m_persistentChange = true;
        readyAt += m_timing.massEraseUs;
        m_phase = Phase::Command;
        m_log.understood(QStringLiteral("bootloader: global erase"));
        return QByteArray(1, char(Ack));
    }
    const int count = n + 1;
    if (xorOf(m_frame, 0, count + 1) != std::uint8_t(m_frame.at(count + 1)))
        return nack(QStringLiteral("erase page list with a bad checksum"));
    // All page numbers are checked before any page is erased, so a bad list erases nothing.
    for (int i = 1; i <= count; ++i)
        if (std::uint8_t(m_frame.at(i)) >= FlashPages)
            return nack(QStringLiteral("erase of page %1, beyond the flash").arg(std::uint8_t(m_frame.at(i))));
    QStringList pages;
    for (int i = 1; i <= count; ++i) {
        const int page = std::uint8_t(m_frame.at(i));
        m_state.flash.replace(page * PedalState::FlashPageSize, PedalState::FlashPageSize,
                              QByteArray(PedalState::FlashPageSize, char(0xFF)));
        pages << QString::number(page);
    }
    m_persistentChange = true;
    // The delay grows with the list: two pages add twice pageEraseUs.
    readyAt += m_timing.pageEraseUs * count;
    m_phase = Phase::Command;
    m_log.understood(QStringLiteral("bootloader: erase of pages %1").arg(pages.join(QLatin1Char(' '))));
    return QByteArray(1, char(Ack));
}
