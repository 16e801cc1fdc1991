/*
 * Builds the main window's menu bar and connects its items, and the buttons made by
 * MainControls::build, to the window's handlers. build therefore assumes those buttons and
 * UploadCheckTimer already exist on the window. listPedalCommands gives each pedal command a
 * PedalCommandList rule: its state at each of four link stages, plus optional per-stage reasons
 * shown while it is disabled. showSerialNumbers rewrites the Info menu's serial lines and picks
 * mnemonics that the menu does not already use. bringForward is what the Window menu's items call.
 */
#include "app/MainMenuBar.h"

#include "app/MenuMnemonic.h"
#include "app/PedalCommandList.h"
#include "app/TformMain.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

namespace {

// Sets the object name so other code can look up the action, and sets the item's enabled state as
// it is first shown.
QAction *addItem(QMenu *menu, const char *name, const QString &caption, bool enabled)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(enabled);
    return action;
}

// A menu shows "&&" as one ampersand.
QString literal(QString text)
{
    // "A&B" becomes "A&&B", so a serial number shows its ampersand instead of making B a mnemonic.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

void MainMenuBar::build(TformMain &w)
{
    QMenuBar *bar = w.menuBar();
    // The titles at a set size, as the window below them is drawn: all of
    // them fit across it whatever the desktop's font.
    QFont titles = bar->font();
    // A pixel size replaces the inherited point size, so the titles stay at MenuTitlePixels
    // whatever font size the bar started with.
    titles.setPixelSize(MenuTitlePixels);
    bar->setFont(titles);

    w.menuFile = bar->addMenu(QStringLiteral("&File"));
    w.menuFile->setObjectName(QStringLiteral("menuFile"));
    w.menuLoadPreset = addItem(w.menuFile, "menuLoadPreset", QStringLiteral("&Load Preset"), false);
    w.menuSavePreset = addItem(w.menuFile, "menuSavePreset", QStringLiteral("&Save Preset"), false);
    w.menuLoadAlgorithmFromFile =
        addItem(w.menuFile, "menuLoadAlgorithmFromFile", QStringLiteral("Load &Effect From File"), false);
    w.menuFile->addSeparator();
    w.menuBackup = addItem(w.menuFile, "menuBackup", QStringLiteral("&Backup…"), false);
    w.menuRestore = addItem(w.menuFile, "menuRestore", QStringLiteral("&Restore…"), false);

    w.menuConnection = bar->addMenu(QStringLiteral("&Connection"));
    w.menuConnection->setObjectName(QStringLiteral("menuConnection"));
    w.menuScan = addItem(w.menuConnection, "menuScan", QStringLiteral("&Scan"), true);
    w.menuConnect = addItem(w.menuConnection, "menuConnect", QStringLiteral("&Connect"), true);
    w.menuDisconnect = addItem(w.menuConnection, "menuDisconnect", QStringLiteral("&Disconnect"), false);
    QObject::connect(w.menuScan, &QAction::triggered, &w, &TformMain::menuScanClick);
    QObject::connect(w.menuConnect, &QAction::triggered, &w, &TformMain::ConnectOnClick);
    QObject::connect(w.menuDisconnect, &QAction::triggered, &w, &TformMain::menuDisconnectClick);
    // These buttons are created by MainControls::build, so that must already have run for these
    // connections to find them.
    QObject::connect(w.btnRequest, &QPushButton::clicked, &w, &TformMain::btnRequestClick);
    QObject::connect(w.btnSaveParameters, &QPushButton::clicked, &w, &TformMain::btnSaveParametersClick);
    QObject::connect(w.btnAssign, &QPushButton::clicked, &w, &TformMain::btnAssignClick);
    QObject::connect(w.btnSetFootswitchMode, &QPushButton::clicked, &w,
                     &TformMain::btnSetFootswitchModeClick);
    QObject::connect(w.btnUpload, &QPushButton::clicked, &w, &TformMain::btnUploadClick);
    QObject::connect(w.menuLoadAlgorithmFromFile, &QAction::triggered, &w,
                     &TformMain::menuLoadAlgorithmFromFileClick);
    // Only the timeout is wired here; the interval is set in MainControls::build, and this file
    // never starts the timer.
    QObject::connect(w.UploadCheckTimer, &QTimer::timeout, &w, &TformMain::UploadCheckTimerTimer);
    QObject::connect(w.menuSavePreset, &QAction::triggered, &w, &TformMain::menuSavePresetClick);
    QObject::connect(w.menuLoadPreset, &QAction::triggered, &w, &TformMain::menuLoadPresetClick);

    w.menuSettings = bar->addMenu(QStringLiteral("&Settings"));
    w.menuSettings->setObjectName(QStringLiteral("menuSettings"));
    w.menuLook = w.menuSettings->addMenu(QStringLiteral("&Look"));
    w.menuLook->setObjectName(QStringLiteral("menuLook"));
    w.menuMIDI = w.menuSettings->addMenu(QStringLiteral("&MIDI"));
    w.menuMIDI->setObjectName(QStringLiteral("menuMIDI"));
    w.menuMIDIchannel = w.menuMIDI->addMenu(QStringLiteral("&Channel"));
    w.menuMIDIchannel->setObjectName(QStringLiteral("menuMIDIchannel"));
    w.menuUploadTuningsData =
        addItem(w.menuSettings, "menuUploadTuningsData", QStringLiteral("&Upload Tuning Data"), true);
    QObject::connect(w.menuUploadTuningsData, &QAction::triggered, &w,
                     &TformMain::menuUploadTuningsDataClick);
    QObject::connect(w.btnSetTuning, &QPushButton::clicked, &w, &TformMain::btnSetTuningClick);

    w.menuFirmwareUpgrade = bar->addMenu(QStringLiteral("Firmware &Upgrade"));
    w.menuFirmwareUpgrade->setObjectName(QStringLiteral("menuFirmwareUpgrade"));
    w.menuFirmwareUpgradeMode =
        addItem(w.menuFirmwareUpgrade, "menuFirmwareUpgradeMode", QStringLiteral("Upgrade &Mode"), true);
    // Checkable, so each trigger toggles its check mark before the handler runs.
    w.menuFirmwareUpgradeMode->setCheckable(true);
    QObject::connect(w.menuFirmwareUpgradeMode, &QAction::triggered, &w,
                     &TformMain::menuFirmwareUpgradeModeClick);
    w.menuStartFirmwareUpgrade = addItem(w.menuFirmwareUpgrade, "menuStartFirmwareUpgrade",
                                         QStringLiteral("&Start Firmware Upgrade"), false);

    w.menuInfo = bar->addMenu(QStringLiteral("&Info"));
    w.menuInfo->setObjectName(QStringLiteral("menuInfo"));
    w.menuSupport = addItem(w.menuInfo, "menuSupport", QStringLiteral("&Support"), true);
    w.menuAppVersion = addItem(w.menuInfo, "menuAppVersion", QStringLiteral("&Editor Version: "), false);
    w.menuNewAppVersion =
        addItem(w.menuInfo, "menuNewAppVersion", QStringLiteral("New version &available:"), false);
    w.menuUpdateNow = addItem(w.menuInfo, "menuUpdateNow", QStringLiteral("&Update Now"), false);
    w.menuShowUpdateMsg =
        addItem(w.menuInfo, "menuShowUpdateMsg", QStringLiteral("Show Update &Message"), true);
    w.menuShowUpdateMsg->setCheckable(true);
    w.menuSerialNumber = addItem(w.menuInfo, "menuSerialNumber", QStringLiteral("&Device Serial: "), false);
    // Opening the Info menu is its "click".
    QObject::connect(w.menuInfo, &QMenu::aboutToShow, &w, &TformMain::menuInfoClick);

    // Added after the other menus, so Window is the last title on the bar.
    buildWindowMenu(w);
    // A disabled item says why as the pointer rests on it.
    for (QMenu *menu : w.menuBar()->findChildren<QMenu *>())
        menu->setToolTipsVisible(true);
}

void MainMenuBar::buildWindowMenu(TformMain &w)
{
    QMenu *menu = w.menuBar()->addMenu(QStringLiteral("&Window"));
    menu->setObjectName(QStringLiteral("menuWindow"));
    // Each item works from any of the editor's windows, the parameter window
    // above all, which has no menus of its own; a modal box still keeps it back.
    auto addWindow = [menu](const char *name, const QString &caption, const char *keys) {
        QAction *item = addItem(menu, name, caption, true);
        if (keys) {
            item->setShortcut(QKeySequence(QString::fromLatin1(keys)));
            // ApplicationShortcut lets the keys work while any of the application's windows is
            // active, not only the one holding the menu.
            item->setShortcutContext(Qt::ApplicationShortcut);
        }
        return item;
    };
    QAction *main = addWindow("menuShowMainWindow", QStringLiteral("&Main Window"), ShowMainWindowKeys);
    QObject::connect(main, &QAction::triggered, &w, [&w] { bringForward(&w); });
    QAction *parameters = addWindow("menuShowParameters", QStringLiteral("&Parameters"), ShowParametersKeys);
    QObject::connect(parameters, &QAction::triggered, &w, &TformMain::showParameterWindow);
    // Listed while it is open: it is opened only by its own keys.
    QAction *console = addWindow("menuShowDebugConsole", QStringLiteral("&Debug Console"), nullptr);
    // Starts hidden; each time the menu opens, the handler below shows the item only when a
    // console exists and is visible. For example, with the console closed, the menu lists only
    // Main Window and Parameters.
    console->setVisible(false);
    // The action is the context, so the connection ends when the item is destroyed.
    QObject::connect(menu, &QMenu::aboutToShow, console,
                     [&w, console] { console->setVisible(w.debugConsole() && w.debugConsole()->isVisible()); });
    QObject::connect(console, &QAction::triggered, &w, [&w] { bringForward(w.debugConsole()); });
}

void MainMenuBar::bringForward(QWidget *window)
{
    // Null is allowed because debugConsole() may return none when the console item is triggered.
    if (!window)
        return;
    // A minimised window is restored first, then raised above the editor's other windows and given
    // focus.
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void MainMenuBar::listPedalCommands(TformMain &w, PedalCommandList &commands)
{
    using E = PedalCommandList::Enabled;
    // Stages: Closed, Open, Bootloader, StatusRead.
    const PedalCommandList::Rule whileFirmwareRuns{E::Off, E::On, E::Off, E::Keep};
    // These commands become enabled only once the pedal's status has been read. At Open and
    // Bootloader they keep the state they already had, and closing the link turns them off.
    const PedalCommandList::Rule afterStatus{E::Off, E::Keep, E::Keep, E::On};
    const PedalCommandList::Rule whileOpen{E::Off, E::On, E::On, E::Keep};
    const PedalCommandList::Rule whileClosed{E::On, E::Off, E::Off, E::Keep};
    commands.add(w.btnUpload, whileFirmwareRuns);
    commands.add(w.btnRequest, whileFirmwareRuns);
    // Both read the pedal's status first, as Request does.
    commands.add(w.menuBackup, whileFirmwareRuns);
    commands.add(w.menuRestore, whileFirmwareRuns);
    for (QObject *command : std::initializer_list<QObject *>{w.btnSaveParameters, w.btnAssign, w.btnSetFootswitchMode,
                                                             w.btnSetTuning, w.menuMIDI->menuAction(),
                                                             w.menuUploadTuningsData})
        commands.add(command, afterStatus);
    // Loading a preset or an effect file sends to the pedal; saving a preset
    // needs none, and stays once offered.
    commands.add(w.menuLoadPreset, whileOpen);
    // Keep at Closed, so once Save Preset has been enabled it stays usable after a disconnect.
    commands.add(w.menuSavePreset, {E::Keep, E::On, E::On, E::Keep});
    commands.add(w.menuLoadAlgorithmFromFile, whileOpen);
    const char *connected = "A pedal is connected: choose Connection → Disconnect first.";
    // The third list gives each stage's reason for the item's tool tip; nullptr means no reason.
    // Scan and Connect give one while a pedal is open or in its bootloader.
    commands.add(w.menuScan, whileClosed, {nullptr, connected, connected, nullptr});
    commands.add(w.menuConnect, whileClosed, {nullptr, connected, connected, nullptr});
    commands.add(w.menuDisconnect, whileOpen, {"No pedal is connected.", nullptr, nullptr, nullptr});
    // Upgrade mode is chosen while no pedal is open (it decides what Connect
    // says to the pedal), and the upgrade starts from the bootloader that
    // Connect synchronised, while it is open.
    const char *modeFirst = "Upgrade Mode is chosen before Connect: choose Connection → Disconnect first.";
    // Example: once Connect opens the link, Upgrade Mode is switched off and shows modeFirst. At
    // StatusRead its state is kept, but the same reason is still given.
    commands.add(w.menuFirmwareUpgradeMode, {E::On, E::Off, E::Off, E::Keep},
                 {nullptr, modeFirst, modeFirst, modeFirst});
    const char *bootloaderFirst = "Choose Upgrade Mode, then Connect to the pedal's bootloader.";
    // Only the Bootloader stage turns the item on; the same reason is given at every stage.
    commands.add(w.menuStartFirmwareUpgrade, {E::Off, E::Keep, E::On, E::Keep},
                 {bootloaderFirst, bootloaderFirst, bootloaderFirst, bootloaderFirst});
}

void MainMenuBar::showSerialNumbers(TformMain &w, const QStringList &serials)
{
    const QString caption = QStringLiteral("Device Serial: ");
    // The extra lines are named from this base: "menuSerialNumber2", "menuSerialNumber3", and so
    // on.
    const QString further = w.menuSerialNumber->objectName();
    // Removes the extra lines of an earlier call by name prefix, leaving the base item itself. The
    // loop walks a copy of the action list, so deleting does not change what it iterates over.
    for (QAction *action : w.menuInfo->actions())
        if (action != w.menuSerialNumber && action->objectName().startsWith(further))
            delete action;
    // The leading '&' makes D the first line's mnemonic; the serial itself is escaped. With no
    // serials, the line reads just "Device Serial: ".
    w.menuSerialNumber->setText(QLatin1Char('&') + caption + (serials.isEmpty() ? QString() : literal(serials.first())));

    // Each further line has a mnemonic of its own too: the first letter or
    // digit of its serial number that no other item of the menu has.
    QList<QChar> taken;
    // Collects the mnemonic of every current item, including D from the line just set. With the
    // captions as build sets them, this is S, E, A, U, M and D; items without a mnemonic add a
    // null QChar.
    for (const QAction *action : w.menuInfo->actions())
        taken << MenuMnemonic::letterOf(action->text());
    for (qsizetype i = 1; i < serials.size(); ++i) {
        const QString &serial = serials.at(i);
        QString text = caption + literal(serial);
        // Takes the first letter or digit of the serial that is still free, compared in upper
        // case. Example: "AB12" finds A taken and B free, giving "Device Serial: A&B12". A serial
        // with no free character keeps its caption with no mnemonic.
        for (qsizetype at = 0; at < serial.size(); ++at) {
            const QChar letter = serial.at(at).toUpper();
            if (letter.isLetterOrNumber() && !taken.contains(letter)) {
                taken << letter;
                // Both halves are escaped, so the inserted '&' is the caption's only mnemonic
                // mark.
                text = caption + literal(serial.left(at)) + QLatin1Char('&') + literal(serial.mid(at));
                break;
            }
        }
        // Disabled, so the line is shown but cannot be chosen; it is named on the next line
        // because addItem was given an empty name.
        QAction *line = addItem(w.menuInfo, "", text, false);
        // Serial index 1 becomes "menuSerialNumber2", which matches the prefix that the next call
        // deletes.
        line->setObjectName(further + QString::number(i + 1));
    }
}
