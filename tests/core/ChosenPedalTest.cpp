// ChosenPedal.txt, the pedal chosen among several devices, on real files in a
// temporary Documents folder: what each content gives, and that a write
// replaces the file with the bare serial number or leaves it alone.

#include "QtPrinters.h"
#include "prefs/ChosenPedal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ChosenPedalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid());
        ASSERT_TRUE(QDir(documents.path()).mkpath("QUELM/Sombrant MK3"));
    }
    QString path() const { return documents.filePath("QUELM/Sombrant MK3/ChosenPedal.txt"); }
    void put(const QByteArray &content) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray content() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir documents;
};

}  // namespace

TEST_F(ChosenPedalTest, EachContentGivesItsSerialNumberOrNone)
{
    const std::pair<QByteArray, const char *> cases[] = {
        {"PDL00002", "PDL00002"},
        {" FT4X9QZ1\r\n", "FT4X9QZ1"},
        {QByteArray(64, 'A'), "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
        {QByteArray(65, 'A'), ""},  // longer than the driver lists
        {"", ""},
        {"\n", ""},
        {"PDL 0002", ""},
        {"PDL\x01" "0002", ""},
        {"PDL\xC3\xA9", ""},
        {QByteArray(300, ' ') + "PDL00002", ""},  // longer than any serial number with white space
    };
    ChosenPedal chosen(documents.path());
    EXPECT_EQ(chosen.filePath(), path());
    EXPECT_EQ(chosen.read(), "") << "no file";
    for (const auto &[bytes, serial] : cases) {
        SCOPED_TRACE(bytes.toStdString());
        put(bytes);
        EXPECT_EQ(chosen.read(), serial);
        EXPECT_EQ(content(), bytes) << "reading never changes the file";
    }
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QDir().mkpath(path()));
    EXPECT_EQ(chosen.read(), "") << "a folder in its place";
}

TEST_F(ChosenPedalTest, AWriteReplacesTheFileWithTheBareSerialNumber)
{
    ChosenPedal chosen(documents.path());
    put("OLD00001\n");
    QString error;
    ASSERT_TRUE(chosen.write("PDL00002", &error)) << error.toStdString();
    EXPECT_EQ(content(), "PDL00002");
    EXPECT_EQ(chosen.read(), "PDL00002");

    // Not a serial number this file could give back: refused, the file kept.
    for (const char *bad : {"", "PDL 0002", "PDL\u00E9"}) {
        EXPECT_FALSE(chosen.write(QString::fromUtf8(bad), &error)) << bad;
        EXPECT_TRUE(error.startsWith("ChosenPedal.txt could not be written")) << error.toStdString();
        EXPECT_EQ(content(), "PDL00002");
    }
    EXPECT_FALSE(ChosenPedal(QString()).write("PDL00002", &error));
    EXPECT_TRUE(error.contains("no Documents folder")) << error.toStdString();
}
