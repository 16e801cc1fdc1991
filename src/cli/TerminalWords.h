#pragma once

#include <QString>

// The tool tells what to do in a terminal's words. Core's messages are
// written for the editor, whose next step is a menu item or a button
// ("choose Scan and Connect again"); a terminal has no menus. Every message
// the tool prints passes forTerminal(), which puts the terminal's step in
// place of the window's: run `sombrant list`, give --serial, run the command
// again. One table holds every such phrase.
class TerminalWords {
public:
    struct Phrase {
        const char *window;
        const char *terminal;
    };

    // `text` with each window phrase of the table replaced.
    static QString forTerminal(const QString &text);
    // The table, for the tests that hold every message against it.
    static const Phrase *begin();
    static const Phrase *end();
};
