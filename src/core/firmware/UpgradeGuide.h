#pragma once

// The way to a firmware upgrade, in the words of the editor's menus, for each
// message that leads there: from a pedal running old firmware, from a pedal
// found in its bootloader, and onward after an upgrade that did not finish.
// Each is one text, so that the tool can put its own words in its place
// (TerminalWords); the lists are raw texts, their line breaks as written.
class UpgradeGuide {
public:
    // The pedal runs its firmware and is connected; the editor cannot switch
    // it to its bootloader.
    static constexpr const char *StepsFromFirmware = R"(To upgrade:
1. Connection → Disconnect
2. Start the pedal in its bootloader, as its manual describes
3. Firmware Upgrade → Upgrade Mode
4. Connection → Connect
5. Firmware Upgrade → Start Firmware Upgrade)";
    // The pedal runs its bootloader and is connected without Upgrade Mode.
    static constexpr const char *StepsFromBootloader = R"(To flash its firmware:
1. Connection → Disconnect
2. Firmware Upgrade → Upgrade Mode
3. Connection → Connect
4. Firmware Upgrade → Start Firmware Upgrade)";
    // An upgrade stopped, the bootloader still connected.
    static constexpr const char *StepAgain = "Press Upgrade Firmware to flash it again.";
    // An upgrade cut off by the pedal going away.
    static constexpr const char *StepsAfterUnplug =
        "Plug the pedal in again, started in its bootloader as for this upgrade, then choose "
        "Connection → Connect and Firmware Upgrade → Start Firmware Upgrade.";
    // The image and its record are in, the start was not confirmed.
    static constexpr const char *StepRestart = "Unplug the pedal and plug it in again to start it.";

    // The plain words of an upgrade that did not finish, by what the flash
    // holds; the technical words follow them.
    static constexpr const char *NothingChanged =
        "The firmware upgrade did not start: nothing on the pedal was erased, and it stays in its bootloader.";
    static constexpr const char *Incomplete =
        "The firmware upgrade did not finish: the firmware on the pedal is incomplete. The pedal stays in its "
        "bootloader and can be flashed again.";
    static constexpr const char *CutOff =
        "The firmware upgrade was cut off: the firmware on the pedal is incomplete. The pedal can be flashed "
        "again from its bootloader.";
    static constexpr const char *WrittenNotStarted =
        "The new firmware is written, but the pedal did not confirm that it started.";

    // A status request answered by the bootloader.
    static constexpr const char *FoundBootloader =
        "The pedal is running its bootloader, not its firmware, so it cannot show its settings: its firmware is "
        "missing or incomplete, or it was started for an upgrade.";
};
