#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "device/Communication.h"

class QProgressBar;
class QWidget;
class StatusLine;
class TformFXsettings;
class TformMain;

// Holds the editor still while long work runs on the pedal (a backup, a
// restore, an EEPROM dump, a firmware upgrade), and shows how far it has
// come: the work's step and per cent in the main window's status line, and
// a progress bar beside it.
//
// It follows the link's hold (Communication::hold), which the work's flow
// takes in core: from its start to its end the parameter window, the main
// window's pedal commands (locked by the main window's command list), the
// Edit menu and the Debug Console's pedal buttons are disabled, and each
// disabled control's tool tip says why. Core refuses whatever slips through
// (a queued event, a timer): the lock is what the user sees, the hold what
// the pedal is kept by. At the end the controls come back as they were, the
// bar goes, and the status line keeps what the work's caller says of it.
//
// Owned by the main window.
class LongWorkLock : public QObject {
    Q_OBJECT
public:
    LongWorkLock(TformMain &main, Communication &communication, StatusLine &statusLine);
    ~LongWorkLock() override;

    void setParameterWindow(TformFXsettings *window);

    // Holds the link (and so the editor) for `what` ("firmware upgrade")
    // until the returned hold is destroyed: for a caller whose work spans
    // more than one flow. Empty when the link is held by another exchange
    // or work, or when called from inside the wait of one.
    std::optional<Communication::Hold> hold(const QString &what);

    bool held() const { return m_held; }
    // Why a control is locked while `what` runs.
    static QString reason(const QString &what);
    QProgressBar *progressBar() const { return m_bar; }

signals:
    void heldChanged(bool held);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void holdChanged(const QString &what);
    void lock(const QString &what);
    void unlock();
    void progress(const WorkProgress &progress);
    // The Debug Console's buttons that write to the pedal.
    QList<QWidget *> consoleButtons() const;

    TformMain &m_main;
    Communication &m_communication;
    StatusLine &m_statusLine;
    QPointer<TformFXsettings> m_parameters;
    QProgressBar *m_bar = nullptr;  // owned by the status bar
    bool m_held = false;
    QString m_what;
    // What the status line said before the work, and the last progress it
    // showed: put back at the end unless the work's caller has said more.
    QString m_textBefore;
    QString m_progressText;
    // Console buttons disabled by the lock, to enable again.
    QList<QPointer<QWidget>> m_disabled;
};
