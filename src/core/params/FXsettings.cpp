/*
 * Keeps the model of the pedal's fifteen parameter records and fills it from status replies and
 * algorithm images. The records live in two vectors, standard and assignable, reached through one
 * slot index. Addresses come from the first line of the carried image of the algorithm the pedal
 * reports (takeReportedAlgorithm, then read_parameter_addresses). Until then m_addressesKnown
 * stays false, and messageAddress and entryForAddress give nothing. takeStatus takes the
 * footswitch mode, the assignments, the tuning and the values. liveValuesShown then picks which of
 * those values go out.
 */
#include "params/FXsettings.h"

#include "algorithms/EffectLibrary.h"
#include "app/LogSink.h"
#include "device/DeviceStatus.h"
#include "device/HexText.h"

#include <algorithm>

std::optional<FootswitchChoice> FootswitchChoice::fromMode(int mode)
{
    // Any number outside 0-3 gives no choice, and the window keeps what it shows.
    if (mode < 0 || mode > 3)
        return std::nullopt;
    // The high bit is the short press and the low bit the long one. Mode 2 gives a short press
    // that changes the preset and a long press that also changes it, the case leavesNoBypass warns
    // about.
    return FootswitchChoice{(mode & 2) != 0, (mode & 1) != 0};
}

FXsettings::FXsettings()
{
    // Records are built in table order. value() splits them at StandardParameterCount, so the
    // table's non-assignable entries must be its first ones.
    for (int s = 0; s < ParameterSlotCount; ++s) {
        const QString name = toQString(ParameterTable[s].name);
        if (ParameterTable[s].assignable)
            assignable.emplace_back(name, 0xFFFF, false);
        else
            standard.emplace_back(name, 0, 1);
    }
}

std::uint32_t &FXsettings::value(int slot)
{
    // With ten standard slots, slot 12 reaches assignable[2]; slot 3 reaches standard[3].
    return slot < StandardParameterCount ? standard[std::size_t(slot)].value
                                         : assignable[std::size_t(slot - StandardParameterCount)].value;
}

std::uint32_t FXsettings::value(int slot) const
{
    return slot < StandardParameterCount ? standard[std::size_t(slot)].value
                                         : assignable[std::size_t(slot - StandardParameterCount)].value;
}

std::uint16_t FXsettings::address(int slot) const
{
    return slot < StandardParameterCount ? standard[std::size_t(slot)].address
                                         : assignable[std::size_t(slot - StandardParameterCount)].address;
}

bool FXsettings::isAssigned(int slot) const
{
    // Standard slots are never assigned, so this reads no record for them.
    return slot >= StandardParameterCount
           && assignable[std::size_t(slot - StandardParameterCount)].is_assigned;
}

int FXsettings::assignedControl(int slot) const
{
    return isAssigned(slot) ? assignable[std::size_t(slot - StandardParameterCount)].assigned_control : -1;
}

bool FXsettings::read_parameter_addresses(const QString &line0)
{
    // The length check keeps every mid() below inside the line.
    if (line0.size() < ParameterTableLineLength)
        return false;
    // All fields are read before any address changes: a bad one leaves the
    // addresses of the previous image whole.
    std::array<std::uint16_t, ParameterSlotCount> read{};
    for (int s = 0; s < ParameterSlotCount; ++s) {
        // A field is a 1-based column, hence field - 1; 0 marks a slot the table gives no address.
        const int field = ParameterTable[s].addressField;
        if (field == 0)
            continue;
        // Four hex digits make two bytes, read high byte first: "12AB" gives 0x12 * 256 + 0xAB =
        // 0x12AB.
        const std::optional<QByteArray> bytes = HexToBytes(line0.mid(field - 1, 4));
        if (!bytes || bytes->size() != 2)
            return false;
        read[s] = std::uint16_t(std::uint8_t(bytes->at(0)) * 256 + std::uint8_t(bytes->at(1)));
    }
    for (int s = 0; s < ParameterSlotCount; ++s) {
        if (ParameterTable[s].addressField == 0)
            continue;
        if (s < StandardParameterCount)
            standard[std::size_t(s)].address = read[s];
        else
            assignable[std::size_t(s - StandardParameterCount)].address = read[s];
    }
    // Set only once every field was read and written.
    m_addressesKnown = true;
    return true;
}

std::optional<std::uint16_t> FXsettings::messageAddress(int slot) const
{
    // Range, and any slot outside the table, never gets an address.
    if (!m_addressesKnown || slot < 0 || slot >= ParameterSlotCount || ParameterTable[std::size_t(slot)].addressField == 0)
        return std::nullopt;
    return address(slot);
}

void FXsettings::forgetAddresses()
{
    // After this the records hold the same values as a freshly built object, so no stale address
    // remains.
    for (standard_parameter &p : standard)
        p.address = 0;
    for (assignable_parameter &p : assignable)
        p.address = 0xFFFF;
    m_addressesKnown = false;
}

QString FXsettings::effectNameOf(const QString &version)
{
    return QStringLiteral("Sombrant MK3 ") + version;
}

bool FXsettings::takeReportedAlgorithm(const QString &version, QString *why)
{
    // The version is kept even when the addresses fail, so it stands with no addresses.
    reportedAlgorithm = version;
    // The addresses differ from one algorithm to the next, and only the
    // image of the algorithm the pedal runs knows them: any other would send
    // a value to another parameter than the one meant.
    const QString resource = EffectLibrary::format_resource_name(effectNameOf(version));
    const std::optional<QByteArray> image = EffectLibrary::resourceBytes(resource);
    QByteArray line0 = image.value_or(QByteArray());
    // Cuts at the first CR, then at the first LF, so the first line comes out the same under
    // either line ending.
    for (char lineEnd : {'\r', '\n'}) {
        if (const qsizetype at = line0.indexOf(lineEnd); at >= 0)
            line0.truncate(at);
    }
    // Latin-1 turns each byte into one character, so the table's columns stay byte offsets.
    if (image && read_parameter_addresses(QString::fromLatin1(line0)))
        return true;
    // A failure also drops any previous algorithm's addresses, which would send values to the
    // wrong parameters.
    forgetAddresses();
    if (why) {
        *why = image ? QStringLiteral("The image of algorithm %1 has no parameter table").arg(version)
                     : QStringLiteral("The pedal runs algorithm %1, of which no image is carried").arg(version);
    }
    return false;
}

std::optional<int> FXsettings::entryForAddress(int control, std::uint16_t address) const
{
    // Unknown addresses match nothing: 0xFFFF is also "nothing assigned".
    if (!m_addressesKnown || control < 0 || control >= RemoteControl)
        return std::nullopt;
    // Holes in the offered list (-1) are skipped. A hit at index i is entry i + 1, because entry 0
    // is "Not Assigned".
    const auto &offered = AssignableSlotsOfControl[std::size_t(control)];
    for (std::size_t i = 0; i < offered.size(); ++i) {
        if (offered[i] >= 0 && this->address(offered[i]) == address)
            return int(i) + 1;
    }
    return std::nullopt;
}

std::uint16_t FXsettings::targetOf(int control, int entry) const
{
    // assignmentEntryCount includes entry 0, so the valid entries run from 1 to the count minus
    // one; anything else is NotAssignedCode.
    if (entry <= 0 || entry >= assignmentEntryCount(control))
        return NotAssignedCode;
    // The remote footswitch's entries stand for codes, not parameter addresses.
    if (control == RemoteControl)
        return RemoteCodes[std::size_t(entry - 1)];
    // Entry 1 gives the address of the first slot the control offers.
    return address(AssignableSlotsOfControl[std::size_t(control)][std::size_t(entry - 1)]);
}

void FXsettings::clearAssignments()
{
    for (assignable_parameter &p : assignable) {
        p.is_assigned = false;
        p.assigned_control = -1;
    }
}

void FXsettings::assign(int slot, int control)
{
    assignable_parameter &p = assignable[std::size_t(slot - StandardParameterCount)];
    p.is_assigned = true;
    p.assigned_control = control;
}

void FXsettings::takeAssignments(const std::array<int, ControlCount> &entries)
{
    // Assignments are replaced as a whole: a control whose entry names nothing leaves its former
    // parameter unassigned.
    clearAssignments();
    for (int k = 0; k < ControlCount; ++k) {
        const int entry = entries[std::size_t(k)];
        const bool named = entry > 0 && entry < assignmentEntryCount(k);
        // The remote footswitch is marked here too, although no parameter is assigned to it.
        control_assigned[std::size_t(k)] = named;
        // The remote footswitch takes a function, not a parameter.
        if (named && k != RemoteControl)
            assign(AssignableSlotsOfControl[std::size_t(k)][std::size_t(entry - 1)], k);
    }
}

StatusShown FXsettings::takeStatus(const DeviceStatus &status, LogSink &log)
{
    StatusShown shown;

    // The raw mode is kept even when fromMode gives no choice for it.
    footswitch_mode = status.footswitch_mode;
    log.PrintToConsole(QStringLiteral("Footswitch Mode: ") + QString::number(footswitch_mode));
    shown.footswitch = FootswitchChoice::fromMode(footswitch_mode);

    // Cleared first, so only controls the status reports as assigned put a parameter on a control.
    clearAssignments();
    for (int k = 0; k < ControlCount; ++k) {
        const DeviceStatus::Assignment &a = status.assignments[std::size_t(k)];
        if (!a.assigned) {
            shown.assignmentEntries[std::size_t(k)] = 0;
            continue;
        }
        // A bypass code gives entry 1 and a preset code entry 2; any other code leaves the
        // remote's entry unset.
        if (k == RemoteControl) {
            if (a.address == RemoteBypassCode)
                shown.assignmentEntries[std::size_t(k)] = 1;
            else if (a.address == RemotePresetCode)
                shown.assignmentEntries[std::size_t(k)] = 2;
            continue;
        }
        // An address that names none of the control's parameters keeps the
        // list as it is.
        if (const std::optional<int> entry = entryForAddress(k, a.address)) {
            shown.assignmentEntries[std::size_t(k)] = *entry;
            assign(AssignableSlotsOfControl[std::size_t(k)][std::size_t(*entry - 1)], k);
        }
    }

    const int semitones = status.semitones;
    log.PrintToConsole(QStringLiteral("Current Tuning: ") + QString::number(status.tuning));
    log.PrintToConsole(QStringLiteral("Semitones variation: ")
                       + hexDigits(std::uint8_t(status.semitones), 2));
    // Numbers that name no entry leave the lists, and what they stand for, as
    // they are: they would be sent back as they are by Set Tuning.
    if (status.tuning < TuningEntries.size()) {
        current_tuning = status.tuning;
        shown.tuningEntry = status.tuning;
    } else {
        log.PrintToConsole(QStringLiteral("Unknown tuning ") + QString::number(status.tuning));
    }
    // Accepted values run from -offset up to size - offset - 1. Were the offset 12 and the list 25
    // long, -12 to 12 pass, and -3 shows entry 9.
    if (semitones >= -SemitoneEntryOffset && semitones < int(SemitoneEntries.size()) - SemitoneEntryOffset) {
        semitones_variation = std::int8_t(semitones);
        shown.semitoneEntry = semitones + SemitoneEntryOffset;
    } else {
        log.PrintToConsole(QStringLiteral("Unknown semitone variation ")
                           + hexDigits(std::uint8_t(status.semitones), 2));
    }

    // Values are taken whatever their range; liveValuesShown decides which of them can be sent.
    for (int s = 0; s < ParameterSlotCount; ++s) {
        value(s) = status.parameterValues[std::size_t(s)];
        log.PrintToConsole(toQString(ParameterTable[s].logLabel)
                           + hexDigits(value(s), 8));
    }
    return shown;
}

FXsettings::Values FXsettings::values() const
{
    Values all{};
    for (int s = 0; s < ParameterSlotCount; ++s)
        all[std::size_t(s)] = value(s);
    return all;
}

std::vector<FXsettings::LiveValue> FXsettings::liveValuesShown(const std::optional<Values> &before) const
{
    // With no before, every listed slot counts as changed.
    auto changed = [&](int s) { return !before || (*before)[std::size_t(s)] != value(s); };
    std::vector<LiveValue> sent;
    // Only these nine slots can go out; the display-only parameters are not among them.
    for (int s : {slot::Dry, slot::SubMix, slot::Minus1Oct, slot::Minus2Oct, slot::InputLevel, slot::WaveClip,
                  slot::HarmonicPitch, slot::DominantNotesCut, slot::HighNotesCut}) {
        if (!changed(s))
            continue;
        const ParameterInfo &info = ParameterTable[std::size_t(s)];
        const std::uint32_t v = value(s);
        // A pitch value outside harmonic_pitch_table is left unsent rather than moved to a table
        // entry.
        if (info.encoding == ValueEncoding::PitchTable
            && std::find(harmonic_pitch_table.begin(), harmonic_pitch_table.end(), v) == harmonic_pitch_table.end())
            continue;
        // A tracking value that is neither onValue nor offValue is likewise left unsent.
        if (info.encoding == ValueEncoding::OnOff && v != info.onValue && v != info.offValue)
            continue;
        sent.push_back({s, v});
    }
    return sent;
}
