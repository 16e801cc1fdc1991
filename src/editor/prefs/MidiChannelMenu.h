#pragma once

#include "prefs/MidiChannel.h"

#include <QList>
#include <QObject>
#include <functional>

class Communication;
class LogSink;
class QAction;
class QMenu;

// The Channel submenu of Settings > MIDI: seventeen items, "OMNI" then "1" to
// "16", each sending its channel to the pedal at once. The check mark is on
// the channel the pedal last took from this menu: a channel that did not
// reach it leaves the mark where it was. The pedal's status does not report
// its channel, so until one is set (and once the pedal is closed, since the
// next may be another) no item is checked. Whether the menu can be used (only
// after a status request) is the main window's to say, through the MIDI menu
// above it.
class MidiChannelMenu : public QObject {
    Q_OBJECT
public:
    MidiChannelMenu(QMenu *menuMIDIchannel, Communication &communication, LogSink &log,
                    QObject *parent = nullptr);

    // Start-up: the seventeen items, in that order.
    void BuildMidiChannelMenu();
    // A click on an item: its channel goes to the pedal.
    void menuMIDIchannelsClickItem(QAction *item);

    const QList<QAction *> &items() const { return m_items; }
    // The pedal's channel is not known any more: no item is checked.
    void forget();
    // Told what each click came to, and the channel's caption.
    std::function<void(const PedalResult &, const QString &channel)> onSent;

private:
    QMenu *m_menu;
    MidiChannel m_midi;
    QList<QAction *> m_items;
    // The item of the channel the pedal last took; none when unknown.
    QAction *m_taken = nullptr;
};
