#pragma once

#include <QObject>
#include <QString>

class ParameterControls;

// Says so when the hand sets both footswitch presses to change the preset,
// leaving no press to bypass the effect. It is a choice a guitarist may
// want (a bypass on another switch), so it is told, not refused.
class FootswitchWarning : public QObject {
    Q_OBJECT
public:
    FootswitchWarning(ParameterControls &controls, QObject *parent);

signals:
    // The choice now shown leaves no bypass: FootswitchChoice::NoBypassWarning.
    void warned(const QString &text);

private:
    void check();

    ParameterControls &m_controls;
};
