#pragma once

#include <QString>

// How far a piece of long work on the pedal has come, measured by the data
// its exchanges moved: "Backup: reading EEPROM block 2 of 2… 45%".
struct WorkProgress {
    QString work;     // "backup", "restore", "EEPROM dump"
    QString step;     // "reading EEPROM block 2 of 2"
    int percent = 0;  // of the whole work, 0 to 100

    QString text() const
    {
        const QString name = work.isEmpty() ? work : work.at(0).toUpper() + work.mid(1);
        return QStringLiteral("%1: %2… %3%").arg(name, step).arg(percent);
    }
    bool operator==(const WorkProgress &) const = default;
};
