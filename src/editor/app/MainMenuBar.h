#pragma once

#include <QStringList>

class PedalCommandList;
class QWidget;
class TformMain;

// The main window's menus: File, Connection, Settings, Firmware Upgrade and
// Info, their items named as the rest of the editor refers to them, each
// connected to the window's handler, and a Window menu whose items bring the
// main window, the parameter window and the open Debug Console forward. Every item carries a
// keyboard mnemonic, unique within its menu. Which pedal commands are enabled at each
// stage of the link is listed here too, and applied by the window's
// PedalCommandList.
class MainMenuBar {
public:
    // Brings the main window forward from any of the editor's windows.
    static constexpr const char *ShowMainWindowKeys = "Ctrl+1";
    // Brings the parameter window forward, opening it if it is closed.
    static constexpr const char *ShowParametersKeys = "Ctrl+2";
    // The size of the menu titles, fixed like the window's own text.
    static constexpr int MenuTitlePixels = 12;

    static void build(TformMain &window);
    // The window's pedal commands into its list, with their state at each
    // stage of the link.
    static void listPedalCommands(TformMain &window, PedalCommandList &commands);
    // Info → Device Serial with every listed serial number, one per line:
    // the first in menuSerialNumber, each further one in a display-only item
    // of its own below it ("menuSerialNumber2", ...), replacing those of an
    // earlier listing.
    static void showSerialNumbers(TformMain &window, const QStringList &serials);

    // Shows `window` if minimised, raises and activates it.
    static void bringForward(QWidget *window);

private:
    static void buildWindowMenu(TformMain &window);
};
