/*
 * Builds an Edit menu in the main window's menu bar with Undo, Redo and Compare items and a
 * disabled line naming what cannot be undone. The three actions, and the parameter window's
 * Compare button, call into the parameter window's undo, redo and toggleCompare, and report each
 * result on the main status line. update() rebuilds every item's text, enabled state, check mark
 * and tool tip from the parameter window's edit session and the long-work lock. It runs once at
 * construction, again whenever the edits or the lock's held state change, and after each compare.
 */
#include "params/EditMenu.h"

#include "app/LongWorkLock.h"
#include "app/StatusLine.h"
#include "params/EditMarks.h"
#include "app/TformMain.h"
#include "params/TformFXsettings.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

// Adds an action that has a name and shortcut but empty text; update() sets the Undo and Redo
// labels and the constructor sets Compare's label, so nothing shows blank once construction ends.
QAction *addItem(QMenu *menu, const char *name, const char *keys)
{
    QAction *action = menu->addAction(QString());
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
    // From the parameter window too, which has no menus of its own; a
    // focused text box keeps its own undo.
    action->setShortcutContext(Qt::ApplicationShortcut);
    return action;
}

}  // namespace

// Parented to the main window, so the handler lives exactly as long as the window whose menu bar
// it fills.
EditMenu::EditMenu(TformMain &main, TformFXsettings &parameters)
    : QObject(&main), m_main(main), m_parameters(parameters)
{
    m_menu = new QMenu(QStringLiteral("&Edit"), main.menuBar());
    m_menu->setObjectName(QStringLiteral("menuEdit"));
    m_menu->setToolTipsVisible(true);
    // Inserting before the connection menu's own action puts Edit just ahead of it in the bar
    // rather than at the end.
    main.menuBar()->insertMenu(main.menuConnection->menuAction(), m_menu);

    m_undo = addItem(m_menu, "menuUndo", UndoKeys);
    m_redo = addItem(m_menu, "menuRedo", RedoKeys);
    m_menu->addSeparator();
    m_compare = addItem(m_menu, "menuCompare", TformFXsettings::CompareKeys);
    m_compare->setText(QStringLiteral("&Compare with Stored"));
    m_compare->setCheckable(true);
    m_menu->addSeparator();
    // Disabled, so the line only shows its text and tool tip and can never be triggered.
    QAction *note = m_menu->addAction(QStringLiteral("&Not undoable: stores, uploads, assignments, firmware"));
    note->setToolTip(QString::fromLatin1(NotUndoable) + QLatin1Char('.'));
    note->setObjectName(QStringLiteral("menuNotUndoable"));
    note->setEnabled(false);

    connect(m_undo, &QAction::triggered, this, &EditMenu::undo);
    connect(m_redo, &QAction::triggered, this, &EditMenu::redo);
    connect(m_compare, &QAction::triggered, this, &EditMenu::compare);
    // The button and the menu item share one handler, so both toggle the same side; compare() then
    // refreshes the menu's check mark.
    connect(parameters.btnCompare, &QPushButton::clicked, this, &EditMenu::compare);
    connect(&parameters, &TformFXsettings::editsChanged, this, &EditMenu::update);
    // Nothing is undone or compared while long work holds the pedal.
    connect(&main.longWork(), &LongWorkLock::heldChanged, this, &EditMenu::update);
    // Sets every item's state before any signal arrives, so the menu is right from the first time
    // it opens.
    update();
}

void EditMenu::update()
{
    const EditSession &edits = m_parameters.edits();
    const QString why = QString::fromLatin1(NotUndoable) + QLatin1Char('.');
    // The label names the edit the session would undo; whether the item can be pressed is decided
    // separately below.
    m_undo->setText(edits.canUndo() ? QStringLiteral("&Undo %1").arg(edits.undoName()) : QStringLiteral("&Undo"));
    // While long work holds the pedal, all three items are disabled whatever the session says, and
    // they return only when heldChanged triggers another update.
    const bool free = !m_main.longWork().held();
    m_undo->setEnabled(free && m_parameters.canUndo());
    m_undo->setToolTip(m_parameters.canUndo() ? why : QStringLiteral("Nothing to undo. ") + why);
    m_redo->setText(edits.canRedo() ? QStringLiteral("&Redo %1").arg(edits.redoName()) : QStringLiteral("&Redo"));
    m_redo->setEnabled(free && m_parameters.canRedo());
    m_redo->setToolTip(m_parameters.canRedo() ? QString() : QStringLiteral("Nothing to redo."));
    m_compare->setEnabled(free && m_parameters.canCompare());
    // The check mark follows the session's side, not the action's own toggle, so it stays right
    // when the button made the change.
    m_compare->setChecked(edits.side() == EditSession::Side::Stored);
    m_compare->setToolTip(m_parameters.canCompare()
                              ? QStringLiteral("Plays the sound the pedal stores, then the edited one again.")
                              : QStringLiteral("Press Request first: what the pedal stores is not known yet."));
}

void EditMenu::undo()
{
    // The name is taken before undoing, so the report names the edit that was undone rather than
    // the one offered next.
    const QString name = m_parameters.edits().undoName();
    m_main.statusLine().report(m_parameters.undo(), QStringLiteral("Undone: %1").arg(name));
}

void EditMenu::redo()
{
    const QString name = m_parameters.edits().redoName();
    m_main.statusLine().report(m_parameters.redo(), QStringLiteral("Redone: %1").arg(name));
}

// Toggles first, then reads the side, so the status message names the sound now heard; update()
// runs at the end so the check mark follows at once.
void EditMenu::compare()
{
    const PedalResult result = m_parameters.toggleCompare();
    const bool stored = m_parameters.edits().side() == EditSession::Side::Stored;
    m_main.statusLine().report(result, QString::fromUtf8(stored ? EditMarks::HearingStored
                                                                 : EditMarks::HearingEdited));
    update();
}
