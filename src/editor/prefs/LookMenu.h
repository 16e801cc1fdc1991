#pragma once

#include "prefs/LookPreference.h"
#include "prefs/LookTheme.h"

#include <QList>
#include <QObject>

class LogSink;
class QAction;
class QActionGroup;
class QMenu;

// The Look submenu of Settings: one item per look, named by the look's own
// title ("Slate", "Daylight", ... "Classic"), that switches every window to
// "Style_0" ... "Style_7" at once and remembers the choice in style.txt.
// The item of the look in use carries the check mark.
class LookMenu : public QObject {
    Q_OBJECT
public:
    static constexpr int ItemCount = LookTheme::Count;

    // menuLook: the submenu to fill; documents: the Documents folder; log:
    // where a refused style.txt or a failed write is reported.
    LookMenu(QMenu *menuLook, const QString &documents, LogSink &log, QObject *parent = nullptr);

    // Start-up: the eight items, each named by its look's title (by its
    // "Style_" name when the look does not load), with the letter that opens
    // it the first of its title no earlier item took; the tip gives the
    // "Style_" name.
    void BuildLookMenu();
    // Start-up: the look style.txt names, or "Style_0" when there is no file
    // or it holds anything else (then the log says why, once the event loop
    // runs, since the Debug Console does not exist yet). The file is left as
    // it is.
    void ApplySavedLook();
    // A click on item i: applies "Style_" + i, then writes i to style.txt,
    // whether or not the look could be applied.
    void menuLookClickItem(QAction *item);

    const QList<QAction *> &items() const { return m_items; }
    // The look in use, or -1 before any was applied.
    int currentLook() const { return m_current; }
    // Applies "Style_" + number; a look that does not load is logged and the
    // current one stays.
    bool applyLook(int number);

private:
    QMenu *m_menu;
    LookPreference m_preference;
    LogSink &m_log;
    QActionGroup *m_group = nullptr;
    QList<QAction *> m_items;
    int m_current = -1;
};
