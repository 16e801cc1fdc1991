#include "app/LongWorkLock.h"

#include "app/StatusLine.h"
#include "app/TformMain.h"
#include "devtools/DebugConsoleTools.h"
#include "params/TformFXsettings.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolTip>

LongWorkLock::LongWorkLock(TformMain &main, Communication &communication, StatusLine &statusLine)
    : QObject(&main), m_main(main), m_communication(communication), m_statusLine(statusLine)
{
    setObjectName(QStringLiteral("LongWorkLock"));
    m_bar = new QProgressBar(main.statusBar());
    m_bar->setObjectName(QStringLiteral("barLongWork"));
    m_bar->setRange(0, 100);
    // The status line says the step and the per cent in words; the bar
    // shows them at a glance, narrow enough to leave the line its room.
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(56);
    m_bar->setMaximumHeight(12);
    m_bar->setAccessibleName(QStringLiteral("Progress of the work on the pedal"));
    main.statusBar()->addPermanentWidget(m_bar);
    m_bar->hide();

    m_communication.onHoldChanged = [this](const QString &what) { holdChanged(what); };
    m_communication.onProgress = [this](const WorkProgress &p) { progress(p); };
}

LongWorkLock::~LongWorkLock()
{
    m_communication.onHoldChanged = nullptr;
    m_communication.onProgress = nullptr;
    if (m_held)
        qApp->removeEventFilter(this);
}

void LongWorkLock::setParameterWindow(TformFXsettings *window)
{
    m_parameters = window;
}

std::optional<Communication::Hold> LongWorkLock::hold(const QString &what)
{
    return m_communication.hold(what);
}

QString LongWorkLock::reason(const QString &what)
{
    return QStringLiteral("Wait until the %1 ends: nothing else goes to the pedal meanwhile.").arg(what);
}

void LongWorkLock::holdChanged(const QString &what)
{
    if (!what.isEmpty())
        lock(what);
    else
        unlock();
}

QList<QWidget *> LongWorkLock::consoleButtons() const
{
    const QWidget *console = m_main.debugConsole();
    const auto *tools = console ? console->findChild<DebugConsoleTools *>() : nullptr;
    if (!tools)
        return {};
    return {tools->btnReadEEPROM, tools->btnEraseEeprom, tools->btnSend};
}

void LongWorkLock::lock(const QString &what)
{
    m_held = true;
    m_what = what;
    m_textBefore = m_statusLine.text();
    m_progressText.clear();
    // The whole window: its own handlers may enable a control again while the
    // work runs (a restore shows what it wrote), but none can be used while
    // the window is disabled.
    if (m_parameters)
        m_parameters->setEnabled(false);
    m_disabled.clear();
    for (QWidget *button : consoleButtons()) {
        if (button->isEnabled()) {
            button->setEnabled(false);
            m_disabled << button;
        }
    }
    m_bar->setValue(0);
    m_bar->setToolTip(what);
    m_bar->show();
    qApp->installEventFilter(this);
    emit heldChanged(true);
}

void LongWorkLock::unlock()
{
    if (!m_held)
        return;
    m_held = false;
    qApp->removeEventFilter(this);
    for (const QPointer<QWidget> &button : std::as_const(m_disabled))
        if (button)
            button->setEnabled(true);
    m_disabled.clear();
    if (m_parameters) {
        m_parameters->setEnabled(true);
        // Tool tips said while disabled say again what holds now.
        m_parameters->set_parameter_controls_enabled(m_parameters->parameterControlsEnabled());
    }
    m_bar->hide();
    m_bar->reset();
    // The caller tells what the work came to; until it does, the line says
    // what it said before rather than a step that is over.
    if (!m_progressText.isEmpty() && m_statusLine.text() == m_progressText)
        m_statusLine.say(m_textBefore);
    emit heldChanged(false);
}

void LongWorkLock::progress(const WorkProgress &progress)
{
    if (!m_held)
        return;
    m_bar->setValue(progress.percent);
    m_progressText = progress.text();
    m_bar->setToolTip(m_progressText);
    m_statusLine.say(m_progressText);
}

bool LongWorkLock::eventFilter(QObject *watched, QEvent *event)
{
    // A control the lock disabled says why, in its own place.
    if (m_held && event->type() == QEvent::ToolTip && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        const QWidget *window = widget->window();
        const bool ours = window == &m_main || window == m_parameters.data() || window == m_main.debugConsole();
        if (ours && !widget->isEnabled()) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), reason(m_what), widget);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
