#pragma once

#include <QByteArray>
#include <QString>

// The pedal the user chose when several devices were attached, kept by its
// serial number in "ChosenPedal.txt" in the settings subfolder
// (Documents/QUELM/Sombrant MK3): the serial number as UTF-8, without a line
// end. The file exists only once a choice has been made; while it is
// missing, or holds anything but a serial number, nothing is remembered and
// Connect asks.
class ChosenPedal {
public:
    static constexpr const char *FileName = "ChosenPedal.txt";
    // The driver lists a serial number in a 64-byte buffer.
    static constexpr int MaxSerialBytes = 64;

    // documents: the Documents folder; empty when the platform has none.
    explicit ChosenPedal(QString documents);

    // Documents/QUELM/Sombrant MK3/ChosenPedal.txt
    QString filePath() const;

    // The remembered serial number, or an empty text. Reading never changes
    // the file.
    QString read() const;
    // Replaces the file through a temporary one, every step checked, so a
    // failed write leaves the earlier choice whole. On failure returns false
    // and sets *error to a sentence for the log.
    bool write(const QString &serialNumber, QString *error = nullptr) const;

    // A serial number of 1 to 64 bytes of printable ASCII after trimming
    // white space; empty for anything else.
    static QString parse(const QByteArray &content);

private:
    QString m_documents;
};
