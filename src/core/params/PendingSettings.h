#pragma once

#include "params/FXsettings.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The settings that reach the pedal only when a button of the main window
// sends them: the tuning and the semitones (Set Tuning), the five assignment
// lists (Assign) and the footswitch's two presses (Set Footswitch Mode). Each
// group is pending while what the window shows differs from what the pedal
// was last known to hold: what a status read showed, or what a send of that
// group carried. Nothing is pending while the pedal's settings are unknown.
class PendingSettings {
public:
    enum class Group { Tuning, Assignments, Footswitch };
    static constexpr int GroupCount = 3;

    // What the parameter window shows of the three groups.
    struct Shown {
        int tuningEntry = 0;
        int semitoneEntry = 0;
        std::array<int, ControlCount> assignmentEntries{};
        FootswitchChoice footswitch;

        bool operator==(const Shown &) const = default;
    };

    // The pedal holds what `shown` says (a status was read and shown).
    void takeKnown(const Shown &shown) { m_known = shown; }
    // The pedal took `group` as `shown` has it.
    void sent(Group group, const Shown &shown);
    // The pedal's settings are unknown again (another pedal, none).
    void forget() { m_known.reset(); }

    // What the pedal is known to hold; nullopt while unknown.
    const std::optional<Shown> &known() const { return m_known; }
    bool pending(Group group, const Shown &shown) const;
    // The groups pending, as "the tuning (Set Tuning)", in Group order.
    QStringList pendingNames(const Shown &shown) const;

    // The main window's button that sends a group, and what it is called.
    static QString buttonOf(Group group);
    static QString nameOf(Group group);
    // The mark's words for a pending group: what is not sent and how to send it.
    static QString notSentText(Group group);

private:
    std::optional<Shown> m_known;
};
