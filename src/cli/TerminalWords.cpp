/*
 * Rewrites the editor's menu-and-button instructions into terminal instructions by plain substring
 * replacement over one fixed table. The table is applied in order to every message the tool
 * prints. begin() and end() expose the same table so that tests can walk it. The last four window
 * phrases are UpgradeGuide's own step texts, so their replacements follow whatever those texts
 * say.
 */
#include "TerminalWords.h"

#include "firmware/UpgradeGuide.h"

namespace {

// Longer phrases first: a shorter one may be part of a longer one.
constexpr TerminalWords::Phrase Phrases[] = {
    {"If it happens again, choose Disconnect, unplug the pedal for a moment and Connect again.",
     "If it happens again, unplug the pedal for a moment and run the command again."},
    {"Check that it is plugged in, then choose Scan and Connect again.",
     "Check that it is plugged in, then run sombrant list to see it and run the command again, with --serial "
     "if several are listed."},
    {"plug it in again and choose Scan.", "plug it in again and run sombrant list."},
    {"Close any other program that uses it, then choose Connect again.",
     "Close any other program that uses it, then run the command again."},
    {"before the next Connect.", "before the next command."},
    {"The pedal is not connected. Choose Connect first.",
     "The pedal is not connected. Run the command again."},
    {"Choose Disconnect, then Connect again.", "Run the command again."},
    {"Check the USB cable and choose Connect again.", "Check the USB cable and run the command again."},
    {" found, click Connect", " found"},
    {"press Request first", "run sombrant status first"},
    {"No effect is chosen: click one in the effect list, then Upload Selected.",
     "No effect is named: give its name as the effect list names it (\"Sombrant MK3 0010\"), or --file FILE."},
    {"Save Parameters to pedal?", "Store the values on the pedal?"},
    // The way to a firmware upgrade: the tool's is one command.
    {UpgradeGuide::StepsFromFirmware,
     "To upgrade, start the pedal in its bootloader, as its manual describes, and run sombrant flash."},
    {UpgradeGuide::StepsFromBootloader, "To flash its firmware, run sombrant flash."},
    {UpgradeGuide::StepAgain, "Run sombrant flash to flash it again."},
    {UpgradeGuide::StepsAfterUnplug,
     "Plug the pedal in again, started in its bootloader as for this upgrade, and run sombrant flash."},
};

}  // namespace

QString TerminalWords::forTerminal(const QString &text)
{
    // Each pair replaces every occurrence of its window phrase in the text as it stands after the
    // earlier pairs. A replacement containing a later window phrase would be rewritten again. Text
    // with no phrase of the table comes back unchanged.
    QString words = text;
    for (const Phrase &p : Phrases)
        words.replace(QString::fromUtf8(p.window), QString::fromUtf8(p.terminal));
    return words;
}

const TerminalWords::Phrase *TerminalWords::begin()
{
    // Pointers into a static array, valid for the whole run; the tests iterate from here to end().
    return std::begin(Phrases);
}

const TerminalWords::Phrase *TerminalWords::end()
{
    return std::end(Phrases);
}
