#pragma once

#include "device/Communication.h"
#include "device/PedalResult.h"

#include <QList>
#include <QString>
#include <optional>

// One piece of long work on the pedal (a backup, a restore, an EEPROM dump):
// holds the link from its start to its end, so that nothing running nested
// inside its waits reaches the pedal between or inside its exchanges, and
// tells how far it has come through Communication::onProgress.
//
// The work is planned as steps, each with the data it moves: the bytes its
// messages write and the values its replies bring. The link counts them as
// they go, so the per cent follows the real exchange, not a timer. A work
// started inside another one of the same holder (a dump inside a backup)
// shares the outer one's hold and leaves the counting and telling to it.
class LongWork {
public:
    struct Step {
        QString what;      // "reading EEPROM block 1 of 2"
        qint64 units = 0;  // bytes written and values received
    };

    // Takes the hold; see held().
    LongWork(Communication &communication, const QString &name, QList<Step> steps);
    ~LongWork();
    LongWork(const LongWork &) = delete;
    LongWork &operator=(const LongWork &) = delete;

    // False when another exchange or work held the link, or this was started
    // from inside the wait of one: nothing may then be sent (refusal()).
    bool held() const { return m_hold.has_value(); }
    // Failed, untold: "The backup was not started: the restore holds the pedal".
    PedalResult refusal() const;

    // Enters `step`; the ones before count as done.
    void begin(int step);

private:
    void count(qint64 units);
    void report();

    Communication &m_communication;
    QString m_name;
    QList<Step> m_steps;
    std::optional<Communication::Hold> m_hold;
    // The outermost work counts and tells; an inner one leaves it alone.
    bool m_measuring = false;
    int m_step = -1;
    qint64 m_inStep = 0;
    // What was told last: the step and per cent, told again only when changed.
    int m_toldStep = -1;
    int m_toldPercent = -1;
};
