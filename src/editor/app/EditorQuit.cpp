/*
 * Guards the closing of the main window through an event filter on it. mayQuit refuses while the
 * pedal link is busy. When edited values or pending groups are not yet on the pedal, it offers to
 * store them, quit anyway or cancel. Storing goes through the main window's own send buttons in a
 * fixed order and stops at the first one that fails. Once quitting is allowed, the other visible
 * top-level windows are closed and the application quits.
 */
#include "app/EditorQuit.h"

#include "app/StatusLine.h"
#include "app/TformMain.h"
#include "app/UserPrompts.h"
#include "device/Communication.h"
#include "params/PendingMarks.h"
#include "params/TformFXsettings.h"

#include <QApplication>
#include <QCloseEvent>

namespace {

// Counts only the edited slots the pedal keeps. Edits to other slots never hold up quitting.
int editedValues(const EditSession &edits)
{
    int count = 0;
    for (int s = 0; s < ParameterSlotCount; ++s)
        count += EditSession::keptByPedal(s) && edits.edited(s) ? 1 : 0;
    return count;
}

}  // namespace

EditorQuit::EditorQuit(TformMain &main, TformFXsettings &parameters, UserPrompts &prompts)
    : QObject(&main), m_main(main), m_parameters(parameters), m_prompts(prompts)
{
    main.installEventFilter(this);
}

QStringList EditorQuit::unsent() const
{
    QStringList lines;
    if (const int edited = editedValues(m_parameters.edits()); edited > 0)
        lines << (edited == 1 ? QStringLiteral("1 value edited and not stored (Save Parameters)")
                              : QStringLiteral("%1 values edited and not stored (Save Parameters)").arg(edited));
    // Each pending group adds its lines after the edited-values line.
    lines << m_parameters.pending().pendingNames();
    return lines;
}

bool EditorQuit::eventFilter(QObject *watched, QEvent *event)
{
    // Only Close events of the main window are handled here. Everything else passes through.
    if (watched != &m_main || event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    if (!mayQuit()) {
        // Ignoring the event and returning true keeps the main window open.
        event->ignore();
        return true;
    }
    closeOtherWindows();
    QCoreApplication::quit();
    return false;  // the main window closes as usual
}

bool EditorQuit::mayQuit()
{
    // Inside an exchange or long work the pedal's answer is awaited: the
    // editor ends after it, not in the middle of it.
    if (m_main.communication().linkBusy()) {
        m_main.statusLine().say(QStringLiteral("The pedal is busy: close the editor when it has answered."));
        return false;
    }
    const QStringList lines = unsent();
    if (lines.isEmpty())
        return true;
    const QString question =
        QStringLiteral("Some changes are not on the pedal yet:\n• %1\n\nStore them on the pedal before quitting?")
            .arg(lines.join(QStringLiteral("\n• ")));
    // The result is the index of the chosen button. Any index other than 0 or 1 keeps the editor
    // open.
    switch (m_prompts.askOneOf(question, {QString::fromUtf8(StoreAndQuit), QString::fromUtf8(QuitWithoutStoring),
                                          QString::fromUtf8(Cancel)})) {
    case 0:
        return storeEverything();
    case 1:
        return true;
    default:
        return false;
    }
}

bool EditorQuit::storeEverything()
{
    using Group = PendingMarks::Group;
    PendingMarks &pending = m_parameters.pending();
    // Each by the button that sends it; the first that is not done keeps
    // the editor open, its status line saying why.
    if (pending.pending(Group::Tuning) && !m_main.btnSetTuningClick())
        return false;
    if (pending.pending(Group::Footswitch) && !m_main.btnSetFootswitchModeClick())
        return false;
    if (pending.pending(Group::Assignments) && !m_main.btnAssignClick())
        return false;
    if (editedValues(m_parameters.edits()) > 0 && !m_main.btnSaveParametersClick())
        return false;
    return true;
}

void EditorQuit::closeOtherWindows()
{
    // close() sends each window its own close event before the application quits.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != &m_main && window->isVisible())
            window->close();
    }
}
