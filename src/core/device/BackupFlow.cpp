/*
 * Backs the pedal up to a file and restores it from one. Each run holds the line through a
 * LongWork whose steps, weighted by what they move, report progress. backup() reads the status and
 * both EEPROMs before writing the file. restore() checks that the pedal runs the backup's
 * algorithm and that its addresses are known, then asks. writeBack() and writeSettings() send live
 * values, the store, tuning, assignments and footswitch mode, in that order. pedalTook() compares
 * the pedal's report with the backup. What cannot be written back is returned as notes, not as
 * failures.
 */
#include "device/BackupFlow.h"

#include "app/LogSink.h"
#include "app/UserPrompts.h"
#include "device/LongWork.h"
#include "device/StatusRequest.h"
#include "devtools/DeveloperMessages.h"
#include "params/FXsettings.h"
#include "params/ParameterCommands.h"
#include "params/ParameterTable.h"
#include "tuning/Tunings.h"

#include <QDir>
#include <QFileInfo>

namespace {

// "a, b and c"
QString joinedNames(const QStringList &names)
{
    // Examples: no names give "", one name gives it alone, and a, b, c give "a, b and c".
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

bool tuningWritable(const PedalBackup &backup)
{
    // The tuning index must be below the number of tuning entries. The semitones must lie from
    // -SemitoneEntryOffset up to one less than the entry count minus that offset.
    return backup.tuning < TuningEntries.size() && backup.semitones >= -SemitoneEntryOffset
           && backup.semitones < int(SemitoneEntries.size()) - SemitoneEntryOffset;
}

bool footswitchWritable(const PedalBackup &backup)
{
    // Writable exactly when FootswitchChoice accepts the stored mode.
    return FootswitchChoice::fromMode(backup.footswitchMode).has_value();
}

// What a restore cannot write back, whatever the backup holds: the
// EEPROMs, and the standard values, which the pedal does not store
// (`sentLive` went out live; the rest the editor never sends).
QStringList notesOnUnwritten(const QStringList &sentLive)
{
    // Standard parameters whose names are not in sentLive are collected as never sent.
    QStringList neverSent;
    for (int s = 0; s < StandardParameterCount; ++s) {
        const QString name = toQString(ParameterTable[std::size_t(s)].name);
        if (!sentLive.contains(name))
            neverSent << name;
    }
    // This note is always present, whatever the backup holds.
    QStringList notes{QStringLiteral("The EEPROM contents of devices 50 and 51: no message writes them.")};
    if (!sentLive.isEmpty())
        notes << QStringLiteral("%1: sent live only. The pedal does not store them, so they last until it is "
                                "switched off.")
                     .arg(joinedNames(sentLive));
    if (!neverSent.isEmpty())
        notes << QStringLiteral("%1: the editor only shows them; no message sets or stores them.")
                     .arg(joinedNames(neverSent));
    return notes;
}

// What a status request moves: its 2 bytes out and the reply's values.
constexpr qint64 StatusUnits = 2 + DeviceStatus::ValueCount;
// An EEPROM dump: its 6 bytes out and one value per byte of the EEPROM.
constexpr qint64 EepromUnits = 6 + PedalBackup::EepromBytes;

// The steps of a restore, in order.
enum RestoreStep {
    RestoreReadStatus,
    RestoreSendValues,
    RestoreValuesTaken,
    RestoreStoreValues,
    RestoreSetTuning,
    RestoreSendAssignments,
    RestoreSetFootswitch,
    RestoreCheck,
};

// `liveBytes`: the live values' messages.
QList<LongWork::Step> restoreSteps(const PedalBackup &backup, qint64 liveBytes)
{
    // Counts two characters of a message as one byte.
    const auto bytes = [](const QString &message) { return qint64(message.size() / 2); };
    const std::optional<FootswitchChoice> footswitch = FootswitchChoice::fromMode(backup.footswitchMode);
    // A step that will send nothing weighs 0. The tuning and the footswitch mode weigh 0 when the
    // backup's values fall outside what their messages can set.
    return {
        {QStringLiteral("reading the pedal's status"), StatusUnits},
        {QStringLiteral("sending the values"), liveBytes},
        {QStringLiteral("waiting for the pedal to take them"), StatusUnits},
        {QStringLiteral("storing the five values"), bytes(ParameterCommands::storeMessage(FXsettings()))},
        {QStringLiteral("setting the tuning"), tuningWritable(backup) ? Tunings::TuningMessageBytes : 0},
        {QStringLiteral("writing the assignments"), bytes(ParameterCommands::assignMessage(backup.assignments))},
        {QStringLiteral("setting the footswitch mode"),
         footswitch ? bytes(ParameterCommands::footswitchMessage(*footswitch)) : 0},
        {QStringLiteral("checking what the pedal took"), StatusUnits},
    };
}

}  // namespace

BackupFlow::BackupFlow(Communication &communication, LogSink &log, UserPrompts &prompts, PauseClock &clock)
    : m_communication(communication), m_log(log), m_prompts(prompts), m_clock(clock)
{
}

QString BackupFlow::question(const QString &name)
{
    return QStringLiteral("Restore the pedal from the backup %1? Its values, assignments, footswitch mode and "
                          "tuning will be replaced.")
        .arg(name);
}

PedalResultOf<PedalBackup> BackupFlow::backup(const QString &path)
{
    // Nothing else reaches the pedal from the first read to the last.
    LongWork work(m_communication, QStringLiteral("backup"),
                  {{QStringLiteral("reading the pedal's status"), StatusUnits},
                   {QStringLiteral("reading EEPROM block 1 of 2"), EepromUnits},
                   {QStringLiteral("reading EEPROM block 2 of 2"), EepromUnits},
                   {QStringLiteral("writing the file"), 0}});
    if (!work.held())
        return work.refusal();
    // The step indexes follow the list above: 0 status, 1 and 2 the EEPROMs, 3 the file.
    work.begin(0);
    StatusRequest request(m_communication, m_log, m_prompts, m_clock);
    const PedalResultOf<DeviceStatus> status = request.request_device_status();
    if (!status)
        return status.result();
    // The values and settings come from this status, and the EEPROMs are added below.
    PedalBackup backup = PedalBackup::fromStatus(*status);

    DeveloperMessages messages(m_communication, m_log, m_clock);
    for (int d = 0; d < PedalBackup::DeviceCount; ++d) {
        const QString device = QString::fromLatin1(PedalBackup::EepromDevices[std::size_t(d)]);
        work.begin(1 + d);
        // The file holds every byte: the log counts them instead of listing
        // 16,384 lines per device.
        const auto dump = messages.dump(device, 0, PedalBackup::EepromBytes - 1, DeveloperMessages::Listing::Count);
        if (!dump)
            return dump.result();
        // Any short dump ends the backup before a file is written, so a partial backup never
        // reaches disk.
        if (!dump->complete()) {
            const QString why = QStringLiteral("The EEPROM of device %1 was read only in part (%2 of %3 bytes): "
                                               "no backup was written")
                                    .arg(device)
                                    .arg(dump->values.size())
                                    .arg(PedalBackup::EepromBytes);
            m_log.PrintToConsole(why);
            // A reply cut short was only logged; silence and a refused reply
            // were shown as they happened.
            return dump->reply == Communication::Reply::Incomplete ? PedalResult::failedUntold(why)
                                                                   : PedalResult::failed(why);
        }
        // left() keeps at most EepromBytes values, even if the dump returned more.
        backup.eeprom[std::size_t(d)] = dump->values.left(PedalBackup::EepromBytes);
        m_log.PrintToConsole(QStringLiteral("EEPROM %1: %2 bytes read").arg(device).arg(PedalBackup::EepromBytes));
    }

    work.begin(3);
    QString error;
    if (!backup.write(path, &error)) {
        const QString why = QStringLiteral("The backup was not written: ") + error;
        m_log.PrintToConsole(why);
        // The error was only logged, so like a reply cut short it returns as untold.
        return PedalResult::failedUntold(why);
    }
    m_log.PrintToConsole(QStringLiteral("Backup written to ") + QDir::toNativeSeparators(path));
    return backup;
}

PedalResultOf<BackupFlow::Restored> BackupFlow::restore(const QString &path, Confirmation confirmation)
{
    QString error;
    const std::optional<PedalBackup> backup = PedalBackup::readFile(path, &error);
    // A file that cannot be read is shown and refused; the pedal is not touched.
    if (!backup)
        return refuse(error);
    // The question names the file without its folder.
    return restore(*backup, QFileInfo(path).fileName(), confirmation);
}

// Logs the reason, shows it, and returns it as a refusal.
PedalResult BackupFlow::refuse(const QString &why)
{
    m_log.PrintToConsole(why);
    m_prompts.showMessage(why);
    return PedalResult::refused(why);
}

PedalResultOf<BackupFlow::Restored> BackupFlow::restore(const PedalBackup &backup, const QString &name,
                                                        Confirmation confirmation)
{
    // The live messages go to the addresses of the algorithm's carried image
    // (if the pedal runs it, below), each of 7 bytes.
    FXsettings fx;
    QString unknown;
    // On failure, unknown receives the text that names the algorithm, which is used in the refusal
    // below.
    const bool addressesKnown = fx.takeReportedAlgorithm(backup.algorithm, &unknown);
    for (int s = 0; s < ParameterSlotCount; ++s)
        fx.value(s) = backup.values[std::size_t(s)];
    // Example: 5 live values shown weigh 5 * 7 = 35 bytes. With unknown addresses the weight is 0,
    // since the restore is refused before sending.
    const qint64 liveBytes = addressesKnown ? qint64(fx.liveValuesShown(std::nullopt).size()) * 7 : 0;

    // Nothing else reaches the pedal from the first read to the last, the
    // question between them included.
    LongWork work(m_communication, QStringLiteral("restore"), restoreSteps(backup, liveBytes));
    if (!work.held())
        return work.refusal();
    work.begin(RestoreReadStatus);
    StatusRequest request(m_communication, m_log, m_prompts, m_clock);
    const PedalResultOf<DeviceStatus> status = request.request_device_status();
    if (!status)
        return status.result();
    // Checked against the pedal before the addresses, so a mismatch is reported as such even when
    // the addresses are unknown.
    if (status->device_algorithm_version != backup.algorithm)
        return refuse(QStringLiteral("Nothing restored: the backup was made with algorithm %1, the pedal runs %2, "
                                     "and their parameter addresses differ.")
                          .arg(backup.algorithm, status->device_algorithm_version));
    if (!addressesKnown)
        return refuse(QStringLiteral("Nothing restored: ") + unknown
                      + QStringLiteral(", so its parameter addresses are unknown."));
    // Given skips the question, for a caller that asked already.
    if (confirmation == Confirmation::Ask && !m_prompts.askYesNo(question(name)))
        return PedalResult::declined(QStringLiteral("Nothing restored"));

    QStringList notRestored;
    if (const PedalResult written = writeBack(backup, fx, work, &notRestored); !written)
        return written;
    work.begin(RestoreCheck);
    const PedalResultOf<DeviceStatus> after = pedalTook(backup);
    if (!after)
        return after.result();
    // Notes are logged only after the pedal's report matched.
    for (const QString &line : std::as_const(notRestored))
        m_log.PrintToConsole(QStringLiteral("Not restored: ") + line);
    return Restored{*after, notRestored};
}

PedalResult BackupFlow::writeBack(const PedalBackup &backup, const FXsettings &fx, LongWork &work,
                                  QStringList *notRestored)
{
    work.begin(RestoreSendValues);
    ParameterCommands commands(m_communication, m_log, m_prompts, m_clock);
    QStringList sentLive;
    // Only standard slots are named, for the notes on what lasts only until switch-off.
    const PedalResult live = commands.sendShown(fx, std::nullopt, {}, [&](const FXsettings::LiveValue &value) {
        if (value.slot < StandardParameterCount)
            sentLive << toQString(ParameterTable[std::size_t(value.slot)].name);
    });
    if (!live)
        return live;
    // The store purges the transmit queue: a status request sent behind the
    // live messages, without that purge, is answered once they are all taken.
    work.begin(RestoreValuesTaken);
    StatusRequest request(m_communication, m_log, m_prompts, m_clock);
    // Keep leaves the live messages queued, so the reply waits until the pedal has taken them all.
    if (const auto taken = request.request_device_status(StatusRequest::Queued::Keep); !taken)
        return taken.result();
    work.begin(RestoreStoreValues);
    // Given, as the restore's own question covered this write.
    if (const PedalResult stored = commands.storeParameters(fx, Confirmation::Given); !stored)
        return stored;
    *notRestored << notesOnUnwritten(sentLive);
    return writeSettings(backup, commands, work, notRestored);
}

PedalResult BackupFlow::writeSettings(const PedalBackup &backup, ParameterCommands &commands, LongWork &work,
                                      QStringList *notRestored)
{
    work.begin(RestoreSetTuning);
    if (tuningWritable(backup)) {
        // It purges too, so it goes before the messages that do not.
        Tunings tunings(m_communication, m_log, m_prompts, m_clock);
        if (const PedalResult set = tunings.setTuning(backup.tuning, backup.semitones, Confirmation::Given); !set)
            return set;
    } else {
        *notRestored << QStringLiteral("The tuning (number %1, %2 semitones): the tuning message sets tunings 0 to 7 "
                                       "and -5 to +3 semitones only.")
                            .arg(backup.tuning)
                            .arg(backup.semitones);
    }
    work.begin(RestoreSendAssignments);
    // The assignments go out as the backup holds them, unassigned controls included.
    if (const PedalResult assigned =
            commands.sendAssignment(ParameterCommands::assignMessage(backup.assignments), Confirmation::Given);
        !assigned)
        return assigned;
    work.begin(RestoreSetFootswitch);
    // The footswitch message is the last one sent, so its result is the result of the whole write.
    if (const std::optional<FootswitchChoice> choice = FootswitchChoice::fromMode(backup.footswitchMode))
        return commands.setFootswitchMode(*choice);
    *notRestored << QStringLiteral("The footswitch mode %1: the footswitch message sets modes 0 to 3 only.")
                        .arg(backup.footswitchMode);
    return PedalResult::done();
}

PedalResultOf<DeviceStatus> BackupFlow::pedalTook(const PedalBackup &backup)
{
    // Behind the footswitch message, which goes without a purge.
    StatusRequest request(m_communication, m_log, m_prompts, m_clock);
    // Keep, so the reply comes only after the footswitch message is taken.
    const PedalResultOf<DeviceStatus> after = request.request_device_status(StatusRequest::Queued::Keep);
    if (!after)
        return after;
    QStringList differ;
    // Only the slots from FirstAssignable are compared, the ones the store writes.
    for (int s = slot::FirstAssignable; s < ParameterSlotCount; ++s)
        if (after->parameterValues[std::size_t(s)] != backup.values[std::size_t(s)])
            differ << toQString(ParameterTable[std::size_t(s)].name);
    for (int k = 0; k < ControlCount; ++k) {
        const DeviceStatus::Assignment &want = backup.assignments[std::size_t(k)];
        const DeviceStatus::Assignment &got = after->assignments[std::size_t(k)];
        // An unassigned control's address means nothing.
        if (got.assigned != want.assigned || (want.assigned && got.address != want.address))
            differ << QStringLiteral("the assignment of ") + toQString(ControlNames[std::size_t(k)]);
    }
    // The tuning and footswitch mode are compared only when the backup's values could be written.
    if (footswitchWritable(backup) && after->footswitch_mode != backup.footswitchMode)
        differ << QStringLiteral("the footswitch mode");
    if (tuningWritable(backup) && (after->tuning != backup.tuning || after->semitones != backup.semitones))
        differ << QStringLiteral("the tuning");
    // When everything matches, the pedal's report is returned as the restored state.
    if (differ.isEmpty())
        return after;
    const QString why = QStringLiteral("The pedal does not report what was restored: %1 differ from the backup.")
                            .arg(joinedNames(differ));
    m_log.PrintToConsole(why);
    // Logged here only; the caller decides whether to show it.
    return PedalResult::failedUntold(why);
}
