/*
 * Exercises the simulated pedal as the editor's messages reach it, with no editor in between.
 * FirmwareTest passes each message to PedalDevice::receive at a time it moves forward itself,
 * concatenates the reply pieces, and decodes status replies with values(). The tests cover the
 * status layout, messages that change state, out-of-range, truncated and trailing bytes, EEPROM
 * reads and page erases, and algorithm and tuning uploads, which only come after a 0D00
 * announcement. The last two tests check how PedalFaults parses its text forms and how PedalWire
 * times a split reply on a clock the test sets.
 */
#include "model/PedalDevice.h"
#include "model/PedalWire.h"

#include <gtest/gtest.h>

namespace {

QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Splits the firmware's reply encoding (0x0A, decimal digits, 0x0D) into
// values; a field with anything but digits gives -1.
std::vector<int> values(const QByteArray &reply)
{
    std::vector<int> out;
    for (const QByteArray &field : reply.split('\r')) {
        const QByteArray digits = field.startsWith('\n') ? field.mid(1) : field;
        if (digits.isEmpty())
            continue;
        bool ok = false;
        const int v = digits.toInt(&ok);
        out.push_back(ok ? v : -1);
    }
    return out;
}

// The firmware driven directly, message by message, with its own time line.
class FirmwareTest : public ::testing::Test {
protected:
    // A reply may come back as several PedalReply pieces, which are joined here. Time then moves
    // on by 1000 so that the next message arrives later, not in the same instant.
    QByteArray send(const QByteArray &message)
    {
        QByteArray answer;
        for (const PedalReply &r : pedal.receive(message, t))
            answer += r.bytes;
        t += 1000;
        return answer;
    }
    // Lets the line stay quiet long enough for the pedal's timeouts.
    QByteArray quiet()
    {
        t += 3'000'000;
        QByteArray answer;
        for (const PedalReply &r : pedal.idle(t))
            answer += r.bytes;
        return answer;
    }
    std::vector<int> status() { return values(send(bytes("0200"))); }

    std::int64_t t = 0;
    PedalDevice pedal;
};

// An algorithm image laid out as the pedal expects, `length` bytes long.
QByteArray image(int length = 160, std::uint16_t version = 0x0011)
{
    QByteArray img(length, 0);
    img[0] = char(length >> 16);
    img[1] = char(length >> 8);
    img[2] = char(length);
    for (int i = 0; i < 17; ++i) {
        img[3 + 2 * i] = 0x01;
        img[4 + 2 * i] = char(i);  // field i at address 0x0100 + i
    }
    img[123] = char(version >> 8);
    img[124] = char(version);
    img.replace(125, 3, bytes("000512"));
    img.replace(128, 9, bytes("01000400123456" "03" "06"));  // one data record, a filler, the end
    return img;
}

}  // namespace

TEST_F(FirmwareTest, StatusReplyHoldsTheStateInPartOrder)
{
    const std::vector<int> v = status();
    // 82 values: index 1-2 hold the algorithm version (0x0010 here, 0x0011 after an upload), 18-19
    // the remote footswitch, and 62-81 five stored values of four bytes each.
    ASSERT_EQ(v.size(), 82u);
    EXPECT_EQ(std::vector<int>(v.begin(), v.begin() + 5), std::vector<int>({0x08, 0x00, 0x10, 0x10, 0}));
    EXPECT_EQ(std::vector<int>(v.begin() + 5, v.begin() + 10), std::vector<int>({0, 0, 0, 0, 1}));
    EXPECT_EQ(v[18] * 256 + v[19], 0xFFFE) << "remote footswitch on Bypass";
    // storedValues[10] = 0x00600000 appears as the four values 0x00, 0x60, 0x00, 0x00.
    EXPECT_EQ(std::vector<int>(v.begin() + 62, v.begin() + 66), std::vector<int>({0x00, 0x60, 0x00, 0x00}))
        << "Input Level, slot 10";
    EXPECT_TRUE(pedal.log().contains("status request"));
}

// Each message changes what the status reply reports, and is not answered.
TEST_F(FirmwareTest, MessagesChangeTheReportedState)
{
    struct Case {
        const char *message;
        int firstValue;              // status index of the first value checked
        std::vector<int> expected;   // from there on
    };
    // The Store message's twenty data bytes reappear one for one from index 62, so its 0x01 at
    // data byte 15 shows as index 77. The footswitch cases cover all four bit pairs, giving mode =
    // 2 × first byte + second byte.
    const Case cases[] = {
        // Store: the five assignable values become stored.
        {"03003FC000004000000014E0000000000100000000", 62,
         {0x00, 0x3F, 0xC0, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x14, 0xE0, 0x00, 0, 0, 0, 1, 0, 0, 0, 0}},
        // Assignments: Control I on 0x000A, Control III on 0x000C, remote on Preset.
        {"040100010001000AFFFF000CFFFFFFFD", 5,
         {1, 0, 1, 0, 1, 0x00, 0x0A, 0xFF, 0xFF, 0x00, 0x0C, 0xFF, 0xFF, 0xFF, 0xFD}},
        // Footswitch: mode = 2 x short + long.
        {"080101", 4, {3}},
        {"080001", 4, {1}},
        {"080100", 4, {2}},
        {"080000", 4, {0}},
        // Tuning: Drop D, -2 semitones.
        {"0902FE", 20, {2, 0xFE}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_TRUE(send(bytes(c.message)).isEmpty());
        const std::vector<int> v = status();
        ASSERT_EQ(v.size(), 82u);
        EXPECT_EQ(std::vector<int>(v.begin() + c.firstValue, v.begin() + c.firstValue + int(c.expected.size())),
                  c.expected);
    }
}

TEST_F(FirmwareTest, LiveAndMidiMessagesChangeTheStateWithoutAnswer)
{
    // The message is 01, the address 000A, then 003FC000. Only the live value changes; the stored
    // one stays at its default.
    EXPECT_TRUE(send(bytes("01000A003FC000")).isEmpty());
    EXPECT_EQ(pedal.state().liveValues.at(0x000A), 0x3FC000u);
    EXPECT_EQ(pedal.state().storedValues[10], 0x00600000u) << "a live value is not stored";
    EXPECT_TRUE(send(bytes("070A")).isEmpty());
    EXPECT_EQ(pedal.state().midiChannel, 10);
}

TEST_F(FirmwareTest, ValuesOutOfRangeAreIgnoredAndLogged)
{
    // Each is one byte away from an accepted form, such as channel 0x11 against 0x0A, footswitch
    // byte 02 against 01, and tuning offset FA against FE. The pedal sends nothing, and its state
    // stays at zero.
    const char *messages[] = {"0711", "080200", "090800", "0902FA", "0201"};
    for (const char *m : messages) {
        SCOPED_TRACE(m);
        EXPECT_TRUE(send(bytes(m)).isEmpty());
        EXPECT_TRUE(pedal.log().lines().last().startsWith("ignored: message")) << pedal.log().lines().last().toStdString();
    }
    EXPECT_EQ(pedal.state().midiChannel, 0);
    EXPECT_EQ(pedal.state().footswitchMode, 0);
    EXPECT_EQ(pedal.state().tuningNumber, 0);
    EXPECT_EQ(status().size(), 82u) << "the pedal goes on answering";
}

TEST_F(FirmwareTest, TruncatedMessageIsDroppedAfterAQuietSpell)
{
    // Three of a live message's seven bytes. Without the quiet spell, the status request that
    // follows would be read as the rest of this message.
    EXPECT_TRUE(send(bytes("01000A")).isEmpty());
    quiet();
    EXPECT_TRUE(pedal.log().contains("ignored: truncated message 01 00 0A (3 of 7 bytes)"));
    EXPECT_EQ(status().size(), 82u);
    EXPECT_EQ(pedal.state().liveValues.count(0x0A02), 0u);
}

TEST_F(FirmwareTest, EepromReadsOneValuePerByteAndErasesPages)
{
    for (int i = 0; i < 200; ++i)
        pedal.state().eeprom[i] = char(i);
    // 0x3FFF is the last byte of the 16 KiB chip; the reads below go past it.
    pedal.state().eeprom[0x3FFF] = 0x42;

    struct Case {
        const char *message;
        std::vector<int> expected;
    };
    // A read names the I2C address, then the first and last byte, both inclusive: 0064 to 0067
    // gives four values. A last byte below the first gives none.
    const Case reads[] = {
        {"0C5000640067", {100, 101, 102, 103}},
        {"0C503FFF4001", {0x42, 0, 1}},        // wraps past the chip's 16 KiB
        {"0C5100000001", {0xFF, 0xFF}},        // nothing at I2C address 0x51
        {"0C5000050004", {}},                  // an empty range
    };
    for (const Case &c : reads) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(values(send(bytes(c.message))), c.expected);
    }
    // Page 1 is bytes 64-127.
    EXPECT_TRUE(send(bytes("0B00010001")).isEmpty());
    EXPECT_EQ(values(send(bytes("0C50003F0040"))), std::vector<int>({63, 0xFF}));
    EXPECT_EQ(values(send(bytes("0C50007F0080"))), std::vector<int>({0xFF, 128}));
}

TEST_F(FirmwareTest, ValidAlgorithmImageIsTakenAndAnsweredWithItsVersion)
{
    // 0D00 announces an upload and gets no reply. The next burst is then taken as an image, not as
    // a message.
    EXPECT_TRUE(send(bytes("0D00")).isEmpty());
    EXPECT_EQ(send(image()), "OK 0011");
    const std::vector<int> v = status();
    ASSERT_EQ(v.size(), 82u);
    EXPECT_EQ(v[1], 0x00);
    EXPECT_EQ(v[2], 0x11);
    EXPECT_EQ(pedal.state().parameterAddresses[12], 0x010C) << "Input Level's address field";
    EXPECT_EQ(pedal.state().liveValues.at(0x010C), pedal.state().storedValues[10])
        << "the new algorithm starts from the stored values";
}

TEST_F(FirmwareTest, BadAlgorithmImagesAreRefusedWithAShortText)
{
    struct Case {
        const char *name;
        QByteArray upload;
        const char *answer;
    };
    // Each copy breaks one rule: version low byte 0x1A, an unknown record type at 128, a filler
    // 0x03 where the end byte 0x06 belongs, and a non-zero padding byte at 150.
    QByteArray badVersion = image();
    badVersion[124] = char(0x1A);
    QByteArray badRecord = image();
    badRecord[128] = 0x02;
    QByteArray noEnd = image();
    noEnd[136] = 0x03;
    QByteArray padding = image();
    padding[150] = 0x01;
    const Case cases[] = {
        {"version digit above 9", badVersion, "ERR version"},
        {"unknown record type", badRecord, "ERR records"},
        {"records without the end byte", noEnd, "ERR records"},
        {"padding that is not zero", padding, "ERR padding"},
        {"shorter than announced", image(192).left(170), "ERR short"},
        {"impossible length", bytes("000010") + QByteArray(13, 0), "ERR length"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        send(bytes("0D00"));
        // Some refusals, such as a short image, only come once the line has been quiet. For that
        // reason the answer is read across both the send and the quiet spell.
        QByteArray answer = send(c.upload);
        answer += quiet();
        EXPECT_EQ(answer, c.answer);
        const std::vector<int> v = status();
        ASSERT_EQ(v.size(), 82u) << "back to messages after the refused upload";
        EXPECT_EQ(v[2], 0x10) << "algorithm version unchanged";
    }
}

TEST_F(FirmwareTest, BytesAfterAnImageInTheSameBurstAreNotTakenAsMessages)
{
    send(bytes("0D00"));
    // The 0200 that follows the image in the same burst gets no status reply: only the upload's
    // answer comes back.
    EXPECT_EQ(send(image() + bytes("0200")), "OK 0011");
    EXPECT_TRUE(pedal.log().contains("ignored: 2 bytes after the algorithm image"));
}

TEST_F(FirmwareTest, TuningDataAfterTheAnnouncementIsKeptWithoutAnswer)
{
    // 640 distinct bytes (i × 7, truncated to a byte), so any lost or reordered byte would be
    // caught.
    QByteArray table(640, 0);
    for (int i = 0; i < 640; ++i)
        table[i] = char(i * 7);
    send(bytes("0D00"));
    EXPECT_TRUE(send(bytes("0E") + table).isEmpty());
    EXPECT_TRUE(pedal.state().tuningTableReceived);
    EXPECT_EQ(pedal.state().tuningTable, table);
    EXPECT_EQ(status().size(), 82u);
}

TEST_F(FirmwareTest, StatusReplyFaults)
{
    pedal.faults().statusReply = PedalFaults::StatusReply::Short;
    // The status reply is cut to 41 of its 82 values.
    pedal.faults().shortStatusValues = 41;
    EXPECT_EQ(status().size(), 41u);
    pedal.faults().statusReply = PedalFaults::StatusReply::Garbled;
    const std::vector<int> v = status();
    ASSERT_EQ(v.size(), 82u);
    EXPECT_EQ(v[1], -1) << "a value whose digits are no decimal digits";
}

TEST(PedalFaults, TextFormsAndTheirErrors)
{
    PedalFaults f;
    QString error;
    // Each flag form takes its defaults: split-reply gives 2 parts with a 250'000 pause, and
    // unplug=2 fills unplugAfterMessages.
    EXPECT_TRUE(f.apply(QStringList{"silent", "nack=3", "short-status=10", "split-reply", "unplug=2"}, &error));
    EXPECT_TRUE(f.silent);
    EXPECT_EQ(f.nack.first, 3);
    EXPECT_EQ(f.statusReply, PedalFaults::StatusReply::Short);
    EXPECT_EQ(f.shortStatusValues, 10);
    EXPECT_EQ(f.splitParts, 2);
    EXPECT_EQ(f.splitGapUs, 250'000);
    EXPECT_EQ(f.unplugAfterMessages, 2);

    struct Split {
        const char *text;
        int parts;
        std::int64_t gapUs;
    };
    // Each apply starts the split settings over, so a form without a pause takes the default pause
    // again and does not keep 300'000 from the entry before.
    const Split splits[] = {
        {"split-reply=2:300", 2, 300'000},
        {"split-reply=5:0", 5, 0},
        {"split-reply=3", 3, 250'000},  // a pause left out is the default again
        {"split-reply", 2, 250'000},
    };
    for (const Split &s : splits) {
        SCOPED_TRACE(s.text);
        ASSERT_TRUE(f.apply(QString::fromLatin1(s.text), &error)) << error.toStdString();
        EXPECT_EQ(f.splitParts, s.parts);
        EXPECT_EQ(f.splitGapUs, s.gapUs);
    }

    // The bootloader's frame faults: one frame, or it and every later one
    // ("K+"), with a delay where one applies.
    ASSERT_TRUE(f.apply(QStringList{"late-nack=4+", "stray-ack=5", "dup-ack=6:20", "garble=7+", "silent=8"}, &error))
        << error.toStdString();
    // "4+" covers frame 4 and every later frame; a bare number covers only that frame. late-nack
    // without a delay gets 1'500'000.
    EXPECT_TRUE(f.lateNack.covers(4) && f.lateNack.covers(40) && !f.lateNack.covers(3));
    EXPECT_EQ(f.lateNackUs, 1'500'000);
    EXPECT_TRUE(f.strayAck.covers(5) && !f.strayAck.covers(6));
    EXPECT_TRUE(f.duplicateAck.covers(6));
    EXPECT_EQ(f.duplicateAckUs, 20'000);
    EXPECT_TRUE(f.garbledAnswer.covers(70));
    EXPECT_TRUE(f.noAnswer.covers(8) && !f.noAnswer.covers(9));
    ASSERT_TRUE(f.apply(QStringLiteral("late-nack=2:300"), &error));
    EXPECT_EQ(f.lateNackUs, 300'000);
    // Get ID's product ID, in hexadecimal.
    EXPECT_FALSE(f.chipId.has_value());
    ASSERT_TRUE(f.apply(QStringLiteral("chip-id=0x0414"), &error)) << error.toStdString();
    EXPECT_EQ(f.chipId, std::optional<std::uint16_t>(0x0414));
    // The value is hexadecimal with or without 0x, so "41a" gives 0x041A. "12345" does not fit in
    // 16 bits and is refused.
    ASSERT_TRUE(f.apply(QStringLiteral("chip-id=41a"), &error)) << error.toStdString();
    EXPECT_EQ(f.chipId, std::optional<std::uint16_t>(0x041A));

    struct Bad {
        const char *text;
        const char *message;
    };
    const Bad bads[] = {
        {"nack", "nack=N"},
        {"nack=x", "\"x\""},
        {"garble=0", "at least 1"},
        {"stray-ack=3:5", "stray-ack=N"},
        {"late-nack=2:x", "delay \"x\""},
        {"dup-ack=+", "\"\""},
        {"split-reply=1", "at least 2"},
        {"split-reply=2:x", "pause \"x\""},
        {"split-reply=2:-1", "pause \"-1\""},
        {"split-reply=2:", "pause \"\""},
        {"split-reply=:300", "split-reply"},
        {"split-reply=2:3:4", "pause \"3:4\""},
        {"bogus", "unknown fault"},
        {"chip-id", "chip-id=HEX"},
        {"chip-id=12345", "\"12345\""},
        {"chip-id=+41", "\"+41\""},
        {"chip-id=0x", "\"0x\""},
    };
    for (const Bad &b : bads) {
        SCOPED_TRACE(b.text);
        // The copy taken first lets the test prove that a rejected text leaves every field as it
        // was.
        const PedalFaults before = f;
        error.clear();
        EXPECT_FALSE(f.apply(QString::fromLatin1(b.text), &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(b.message))) << error.toStdString();
        EXPECT_EQ(f.splitParts, before.splitParts) << "bad text changes nothing";
        EXPECT_EQ(f.splitGapUs, before.splitGapUs);
        EXPECT_EQ(f.lateNackUs, before.lateNackUs);
        EXPECT_EQ(f.lateNack.first, before.lateNack.first);
        EXPECT_EQ(f.chipId, before.chipId);
    }
}

// The wire's faults, on a clock the test moves.
TEST(PedalWire, SplitReplyArrivesInPiecesAndASilentPedalSendsNothing)
{
    std::int64_t now = 0;
    // The wire reads time only through this lambda, so each assignment to `now` is the moment of
    // the next call.
    PedalWire wire([&now] { return now; });
    wire.pedal.faults().splitParts = 2;
    wire.pedal.faults().splitGapUs = 250'000;
    wire.hostWrite(bytes("0200"));
    // At 200'000, before the 250'000 pause ends, only the first part can be read. The second part
    // is there by 1'000'000, and together the parts make one full status reply.
    now = 200'000;  // when the editor reads
    const QByteArray first = wire.take(100000);
    now = 1'000'000;
    const QByteArray second = wire.take(100000);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(second.isEmpty());
    EXPECT_EQ(values(first + second).size(), 82u);

    wire.pedal.faults().silent = true;
    wire.hostWrite(bytes("0200"));
    // Even ten seconds after the request, a silent pedal has sent nothing; only its log records
    // the silence.
    now = 10'000'000;
    EXPECT_EQ(wire.available(), 0u);
    EXPECT_TRUE(wire.pedal.log().contains("silent"));
}
