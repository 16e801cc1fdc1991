/*
 * Shows which parameter values are edited: a mark beside each slot's caption, a marker at the end
 * of the window title, the Compare button's state and a line saying which sound is heard. The
 * constructor creates the marks once; show() refreshes all of them from the EditSession, and the
 * event filter puts the title marker back whenever the title is replaced.
 */
#include "params/EditMarks.h"

#include "params/ControlReasons.h"
#include "params/EditSession.h"
#include "params/ParameterControls.h"
#include "widgets/EditedMark.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

EditMarks::EditMarks(QWidget &window, ParameterControls &controls, const EditSession &edits)
    : QObject(&window), m_window(window), m_controls(controls), m_edits(edits)
{
    for (int s = 0; s < ParameterSlotCount; ++s) {
        QWidget *caption = controls.captions[std::size_t(s)];
        // Parented to the caption's own parent, so it sits among the caption's siblings and is
        // deleted with them.
        auto *mark = new EditedMark(caption->parentWidget());
        mark->setObjectName(QStringLiteral("mark") + QString::number(s));
        mark->placeBeside(caption);
        // Chosen once per slot, since whether the pedal keeps a slot does not change.
        mark->setToolTip(EditSession::keptByPedal(s) ? QString::fromUtf8(ControlReasons::EditedNotStored)
                                                     : QString::fromUtf8(ControlReasons::NotKept));
        m_marks[std::size_t(s)] = mark;
    }
    // Needed so a title set by others reaches eventFilter.
    window.installEventFilter(this);
}

void EditMarks::show(bool canCompare)
{
    for (int s = 0; s < ParameterSlotCount; ++s)
        m_marks[std::size_t(s)]->setVisible(m_edits.edited(s));
    markTitle();
    const bool stored = m_edits.side() == EditSession::Side::Stored;
    {
        // Setting the check state would otherwise emit toggled, as if the user had pressed
        // Compare.
        const QSignalBlocker quiet(m_controls.btnCompare);
        m_controls.btnCompare->setChecked(stored);
    }
    m_controls.btnCompare->setEnabled(canCompare);
    // Which sound plays matters once the two differ: while comparing, or
    // once something is edited.
    const bool heard = m_edits.canCompare() && (stored || m_edits.anyEdited());
    m_controls.lblHeard->setText(heard ? QString::fromUtf8(stored ? HearingStored : HearingEdited) : QString());
}

void EditMarks::markTitle()
{
    const QString marker = QString::fromLatin1(TitleMarker);
    QString title = m_window.windowTitle();
    // The marker is removed first so it is never added twice.
    if (title.endsWith(marker))
        title.chop(marker.size());
    if (m_edits.anyEdited())
        title += marker;
    // Setting the title raises WindowTitleChange, which calls this again; that second pass finds
    // the title unchanged and stops here.
    if (title != m_window.windowTitle())
        m_window.setWindowTitle(title);
}

bool EditMarks::eventFilter(QObject *watched, QEvent *event)
{
    // A new title from the main window gets the marker too.
    if (watched == &m_window && event->type() == QEvent::WindowTitleChange)
        markTitle();
    // The event is always passed on, never consumed.
    return QObject::eventFilter(watched, event);
}
