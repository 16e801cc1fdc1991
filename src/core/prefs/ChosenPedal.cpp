/*
 * Keeps one serial number in a small text file below the Documents folder. read accepts the file
 * only if it is at most 256 bytes and parses. write accepts only text that read would give back.
 * Both give up at once when no Documents folder is known.
 */
#include "prefs/ChosenPedal.h"

#include "app/BoundedFile.h"
#include "app/CheckedFile.h"
#include "app/SettingsFolders.h"

#include <QDir>

namespace {

// A serial number with generous white space; a longer file is not one.
constexpr qint64 MaxContentBytes = 256;

}  // namespace

ChosenPedal::ChosenPedal(QString documents) : m_documents(std::move(documents)) {}

QString ChosenPedal::filePath() const
{
    return QDir(m_documents)
        .filePath(QString::fromLatin1(SettingsFolders::FolderName) + QLatin1Char('/')
                  + QString::fromLatin1(SettingsFolders::SubfolderName) + QLatin1Char('/')
                  + QString::fromLatin1(FileName));
}

QString ChosenPedal::parse(const QByteArray &content)
{
    const QByteArray serial = content.trimmed();
    // The check runs after trimming: " ABC123\n" gives "ABC123", while 65 bytes or only blanks
    // give an empty result.
    if (serial.isEmpty() || serial.size() > MaxSerialBytes)
        return {};
    for (const char c : serial)
        if (c < 0x21 || c > 0x7E)
            return {};
    return QString::fromLatin1(serial);
}

QString ChosenPedal::read() const
{
    if (m_documents.isEmpty())
        return {};
    const BoundedFile file(filePath(), MaxContentBytes);
    return file.ok() ? parse(file.bytes()) : QString();
}

bool ChosenPedal::write(const QString &serialNumber, QString *error) const
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = QString::fromLatin1(FileName) + QStringLiteral(" could not be written (") + why
                     + QLatin1Char(')');
        return false;
    };
    // Only what read() would give back.
    if (serialNumber.isEmpty() || parse(serialNumber.toLatin1()) != serialNumber)
        return fail(QStringLiteral("\"%1\" is not a serial number").arg(serialNumber));
    if (m_documents.isEmpty())
        return fail(QStringLiteral("no Documents folder was found"));
    CheckedFile file(filePath());
    // Each step must succeed in order; the first failure's CheckedFile message becomes the error.
    if (!file.open() || !file.append(serialNumber.toLatin1()) || !file.commit())
        return fail(file.message());
    return true;
}
