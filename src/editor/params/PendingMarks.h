#pragma once

#include "params/PendingSettings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>

class EditedMark;
class ParameterControls;
class QPushButton;
class QWidget;

// The parameter window's settings that wait for a button of the main window,
// marked while they are not sent: a dot beside each list or press that
// differs from what the pedal holds, whose tool tip names the button that
// sends it, and a dot on that button. The settings' states are
// PendingSettings'; this shows them.
class PendingMarks : public QObject {
    Q_OBJECT
public:
    using Group = PendingSettings::Group;

    PendingMarks(QWidget &window, ParameterControls &controls);

    // The main window's Set Tuning, Assign and Set Footswitch Mode buttons.
    void markButtons(QPushButton *tuning, QPushButton *assign, QPushButton *footswitch);

    // What the window shows now.
    PendingSettings::Shown shown() const;
    // A status was read and shown: the pedal holds what the window shows.
    void takeKnown();
    // The pedal took `group` as the window shows it.
    void sent(Group group);
    // The pedal's settings are unknown again: nothing is pending.
    void forget();

    bool pending(Group group) const { return m_settings.pending(group, shown()); }
    bool anyPending() const { return !pendingNames().isEmpty(); }
    // "the tuning (Set Tuning)", ... for each group pending.
    QStringList pendingNames() const { return m_settings.pendingNames(shown()); }
    // What a control's tool tip adds while its change is not sent; empty
    // when it is sent.
    QString reasonFor(const QWidget *control) const;

signals:
    // A mark came or went.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One marked setting: the controls that set it, the dot beside the
    // first, and whether it differs from what the pedal holds.
    struct Item {
        QList<QWidget *> controls;
        EditedMark *dot;
        Group group;
        std::function<bool(const PendingSettings::Shown &shown, const PendingSettings::Shown &known)> differs;
    };
    bool differs(const Item &item) const;
    void update();
    void placeButtonMark(QPushButton *button);

    ParameterControls &m_controls;
    PendingSettings m_settings;
    QList<Item> m_items;
    std::array<QPointer<QPushButton>, PendingSettings::GroupCount> m_buttons{};
    std::array<EditedMark *, PendingSettings::GroupCount> m_buttonDots{};
};
