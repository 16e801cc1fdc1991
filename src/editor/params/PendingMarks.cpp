/*
 * Puts a dot beside each setting control whose shown value differs from what PendingSettings holds
 * as known on the pedal, and a dot on each group's send button while that group is pending. Every
 * item pairs its controls with the widget its dot sits beside, its group, and a comparison that
 * looks only at its own part of a Shown snapshot. Any change in those controls calls update().
 * takeKnown, sent and forget pass the current snapshot, or a clearing, to m_settings and then call
 * update(). Each update ends by emitting changed.
 */
#include "params/PendingMarks.h"

#include "params/ParameterControls.h"
#include "widgets/EditedMark.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

using Shown = PendingSettings::Shown;

}  // namespace

PendingMarks::PendingMarks(QWidget &window, ParameterControls &controls) : QObject(&window), m_controls(controls)
{
    // The dot is parented to the beside widget's parent so that it can be placed in that widget's
    // coordinates; its object name takes the item's index.
    auto add = [this](QList<QWidget *> controls, QWidget *beside, Group group, auto differs) {
        auto *dot = new EditedMark(beside->parentWidget());
        dot->setObjectName(QStringLiteral("pendingMark") + QString::number(m_items.size()));
        dot->placeBeside(beside);
        dot->setToolTip(PendingSettings::notSentText(group));
        m_items.append(Item{controls, dot, group, differs});
    };
    add({controls.cmbGuitarTuning}, controls.cmbGuitarTuning, Group::Tuning,
        [](const Shown &s, const Shown &k) { return s.tuningEntry != k.tuningEntry; });
    add({controls.cmbSemitonesVariation}, controls.cmbSemitonesVariation, Group::Tuning,
        [](const Shown &s, const Shown &k) { return s.semitoneEntry != k.semitoneEntry; });
    // One item per assignment list, and each comparison captures its own index c.
    for (int c = 0; c < ControlCount; ++c) {
        QComboBox *list = controls.assignLists[std::size_t(c)];
        // Beside the control's name above its list.
        QWidget *caption = list;
        // The dot goes beside the label whose buddy is this list, the last such label if there are
        // several, or beside the list itself when there is none.
        for (QLabel *label : window.findChildren<QLabel *>())
            if (label->buddy() == list)
                caption = label;
        add({list}, caption, Group::Assignments, [c](const Shown &s, const Shown &k) {
            return s.assignmentEntries[std::size_t(c)] != k.assignmentEntries[std::size_t(c)];
        });
    }
    // The short press and the long press are separate items, so a dot marks only the press that
    // differs.
    add({controls.chkBypassShortPress, controls.chkChangePresetShortPress}, controls.lblShortPress, Group::Footswitch,
        [](const Shown &s, const Shown &k) {
            return s.footswitch.shortChangesPreset != k.footswitch.shortChangesPreset;
        });
    add({controls.chkBypassLongPress, controls.chkChangePresetLongPress}, controls.lblLongPress, Group::Footswitch,
        [](const Shown &s, const Shown &k) { return s.footswitch.longBypasses != k.footswitch.longBypasses; });

    // Connected only after every item exists, so no update ever runs over a partial list.
    for (QComboBox *list : {controls.cmbGuitarTuning, controls.cmbSemitonesVariation})
        connect(list, &QComboBox::currentIndexChanged, this, &PendingMarks::update);
    for (QComboBox *list : controls.assignLists)
        connect(list, &QComboBox::currentIndexChanged, this, &PendingMarks::update);
    for (QRadioButton *press : {controls.chkBypassShortPress, controls.chkChangePresetShortPress,
                                controls.chkBypassLongPress, controls.chkChangePresetLongPress})
        connect(press, &QAbstractButton::toggled, this, &PendingMarks::update);
}

// The arguments must come in the order of the Group values 0, 1 and 2, because each button's dot
// and text are chosen by Group(g).
void PendingMarks::markButtons(QPushButton *tuning, QPushButton *assign, QPushButton *footswitch)
{
    const std::array<QPushButton *, PendingSettings::GroupCount> buttons{tuning, assign, footswitch};
    for (int g = 0; g < PendingSettings::GroupCount; ++g) {
        QPushButton *button = buttons[std::size_t(g)];
        m_buttons[std::size_t(g)] = button;
        auto *dot = new EditedMark(button);
        dot->setObjectName(QStringLiteral("pendingMark") + button->objectName());
        dot->setToolTip(PendingSettings::notSentText(Group(g)));
        m_buttonDots[std::size_t(g)] = dot;
        // The filter repositions the dot whenever the button is resized or changes font.
        button->installEventFilter(this);
        placeButtonMark(button);
    }
    update();
}

// Example: a 90 px button with an 8 px dot gives an inset of max(3, 5) = 5, so the dot sits at 77,
// 5.
void PendingMarks::placeButtonMark(QPushButton *button)
{
    for (int g = 0; g < PendingSettings::GroupCount; ++g) {
        if (m_buttons[std::size_t(g)] != button)
            continue;
        EditedMark *dot = m_buttonDots[std::size_t(g)];
        dot->resize(dot->sizeHint());
        // In the button's top right corner, clear of its centred caption.
        const int inset = std::max(3, dot->width() / 2 + 1);
        dot->move(button->width() - dot->width() - inset, inset);
    }
}

// Always passes the event on, so the button still handles its own resizes.
bool PendingMarks::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
        if (auto *button = qobject_cast<QPushButton *>(watched))
            placeButtonMark(button);
    return QObject::eventFilter(watched, event);
}

// A snapshot of what the controls show right now. It is read fresh for every comparison, so it is
// never stale.
PendingSettings::Shown PendingMarks::shown() const
{
    Shown shown;
    shown.tuningEntry = m_controls.cmbGuitarTuning->currentIndex();
    shown.semitoneEntry = m_controls.cmbSemitonesVariation->currentIndex();
    shown.assignmentEntries = m_controls.assignmentEntries();
    shown.footswitch = m_controls.footswitchChoice();
    return shown;
}

void PendingMarks::takeKnown()
{
    m_settings.takeKnown(shown());
    update();
}

void PendingMarks::sent(Group group)
{
    m_settings.sent(group, shown());
    update();
}

void PendingMarks::forget()
{
    m_settings.forget();
    update();
}

// Before anything is known, nothing differs, so no dot shows.
bool PendingMarks::differs(const Item &item) const
{
    const std::optional<Shown> &known = m_settings.known();
    return known && item.differs(shown(), *known);
}

// The text for the first item that holds this control and differs; empty when no such item
// differs.
QString PendingMarks::reasonFor(const QWidget *control) const
{
    for (const Item &item : m_items)
        if (item.controls.contains(const_cast<QWidget *>(control)) && differs(item))
            return PendingSettings::notSentText(item.group);
    return {};
}

// Buttons not yet given by markButtons are skipped, while every item's dot still follows
// differs().
void PendingMarks::update()
{
    for (const Item &item : std::as_const(m_items))
        item.dot->setVisible(differs(item));
    for (int g = 0; g < PendingSettings::GroupCount; ++g) {
        if (QPushButton *button = m_buttons[std::size_t(g)]) {
            const bool waiting = pending(Group(g));
            m_buttonDots[std::size_t(g)]->setVisible(waiting);
            button->setAccessibleDescription(waiting ? PendingSettings::notSentText(Group(g)) : QString());
        }
    }
    emit changed();
}
