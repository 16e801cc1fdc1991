#include "params/FootswitchWarning.h"

#include "params/FXsettings.h"
#include "params/ParameterControls.h"

#include <QAbstractButton>
#include <QButtonGroup>

FootswitchWarning::FootswitchWarning(ParameterControls &controls, QObject *parent)
    : QObject(parent), m_controls(controls)
{
    // Clicks only: a status that reports the choice is what the pedal has,
    // not a choice being made.
    for (QButtonGroup *press : {controls.FtswShortPress, controls.FtswLongPress})
        connect(press, &QButtonGroup::buttonClicked, this, &FootswitchWarning::check);
}

void FootswitchWarning::check()
{
    if (m_controls.footswitchChoice().leavesNoBypass())
        emit warned(QString::fromLatin1(FootswitchChoice::NoBypassWarning));
}
