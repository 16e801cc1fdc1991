#pragma once

#include <QString>

class TformMain;

// The main window's labels, buttons, effect list and timers, named as the
// rest of the editor refers to them, in their designed arrangement.
class MainControls {
public:
    static void build(TformMain &window);
    // The pedal's firmware and algorithm versions in their labels and in
    // the window's values; empty ones leave the bare captions.
    static void showVersions(TformMain &window, const QString &firmware, const QString &algorithm);
};
