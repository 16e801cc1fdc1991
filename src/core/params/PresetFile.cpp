/*
 * Reads and writes presets as text files of ParameterSlotCount lines of eight hex digits each, and
 * drives the open and save dialogs around them. Writing puts a UTF-8 byte order mark first and
 * separates lines with CR. Parsing accepts the file with or without the mark, and with CR LF, CR
 * or LF line ends. Every route to a file ends in saveTo or load_preset_from, which report through
 * the prompts and pass each path they used to m_folders.used.
 */
#include "params/PresetFile.h"

#include "app/BoundedFile.h"
#include "app/CheckedFile.h"
#include "app/UserPrompts.h"
#include "device/HexText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QByteArray ByteOrderMark("\xEF\xBB\xBF", 3);

bool isHexLine(const QByteArray &line)
{
    // A line must hold exactly eight digits, in upper or lower case, so "00FF" or a line with a
    // trailing blank is refused; eight hex digits always fit the 32-bit value.
    if (line.size() != 8)
        return false;
    for (char c : line) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

}  // namespace

PresetFile::PresetFile(QString documents, UserPrompts &prompts)
    : m_folders(std::move(documents)), m_prompts(prompts)
{
}

QString PresetFile::presetText(const Values &values)
{
    QStringList lines;
    for (std::uint32_t v : values)
        lines << hexDigits(v, 8);
    // The lines are joined with no final line end, so the last value ends the text.
    return lines.join(QLatin1Char('\r'));
}

QByteArray PresetFile::presetBytes(const Values &values)
{
    return ByteOrderMark + presetText(values).toUtf8();
}

std::optional<PresetFile::Values> PresetFile::parse(const QByteArray &bytes, int *badLine)
{
    QByteArray body = bytes.startsWith(ByteOrderMark) ? bytes.mid(3) : bytes;
    body.replace("\r\n", "\n");
    body.replace('\r', '\n');
    QList<QByteArray> lines = body.split('\n');
    // Only one empty line after the last value is dropped, and only when the count is exactly one
    // over. A file ending in two line ends keeps an empty line and fails at line
    // ParameterSlotCount + 1.
    if (lines.size() == ParameterSlotCount + 1 && lines.last().isEmpty())
        lines.removeLast();  // the final line end
    Values values{};
    for (int i = 0; i < ParameterSlotCount; ++i) {
        // A short file fails at the first missing line: a file of three lines sets badLine to 4.
        if (i >= lines.size() || !isHexLine(lines.at(i))) {
            if (badLine)
                *badLine = i + 1;
            return std::nullopt;
        }
        values[std::size_t(i)] = lines.at(i).toUInt(nullptr, 16);
    }
    // Extra lines are refused only after every value has been read, and they are reported as the
    // line right after the last value.
    if (lines.size() > ParameterSlotCount) {
        if (badLine)
            *badLine = ParameterSlotCount + 1;
        return std::nullopt;
    }
    return values;
}

std::optional<PresetFile::Values> PresetFile::readFile(const QString &path, QString *error, QByteArray *bytes)
{
    const QString shown = QDir::toNativeSeparators(path);
    const BoundedFile file(path, MaxFileBytes);
    QString why;
    std::optional<Values> values;
    int badLine = 0;
    // A file that is too large is reported as not a preset rather than as a read error. The parse
    // runs only when the read succeeded, through the assignment inside the condition.
    if (file.outcome() == BoundedFile::Outcome::TooLarge)
        why = QStringLiteral("Not a preset file: %1 (%2)").arg(shown, file.errorString());
    else if (!file.ok())
        why = QStringLiteral("Error loading file: %1: %2").arg(shown, file.errorString());
    else if (!(values = parse(file.bytes(), &badLine)))
        why = QStringLiteral("Not a preset file: %1 (line %2)").arg(shown).arg(badLine);
    if (error)
        *error = why;
    if (bytes)
        *bytes = file.bytes();
    return values;
}

QString PresetFile::withExtension(const QString &fileName)
{
    return fileName.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ? fileName
                                                                          : fileName + QStringLiteral(".txt");
}

bool PresetFile::write(const QString &path, const Values &values, QString *error)
{
    return CheckedFile::write(path, presetBytes(values), error);
}

bool PresetFile::makeFolders(const QStringList &folders)
{
    for (const QString &path : folders) {
        // Stops at the first folder that cannot be made and shows one message; folders made before
        // it stay created.
        if (!QDir().mkpath(path)) {
            m_prompts.showMessage(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(path)));
            return false;
        }
    }
    return true;
}

FileDialogExtras PresetFile::dialogExtras() const
{
    // Both folders are called "Preset": the sidebar says which is which.
    return FileDialogExtras{QStringLiteral("txt"), m_folders.both(),
                            {QStringLiteral("Presets"), QStringLiteral("Older presets")}, {}};
}

bool PresetFile::save_preset_file(const Values &values)
{
    // Its own folder, as always, and the one it starts in.
    const QString start = m_folders.startFolder();
    // The save folder and the start folder are both created before the dialog opens, and a failure
    // ends the save without opening it.
    if (!makeFolders({m_folders.saveFolder(), start}))
        return false;
    const QString chosen = m_prompts.saveFileName(QStringLiteral("Save Preset File"), start,
                                                  QString::fromLatin1(Filter), dialogExtras());
    if (chosen.isEmpty())
        return false;
    // A relative choice is made absolute against the current directory, and the success message is
    // always shown.
    return saveTo(QFileInfo(withExtension(chosen)).absoluteFilePath(), values, Tell::Always);
}

bool PresetFile::save_preset_as(const QString &name, const Values &values, Tell tell)
{
    // A refused name is reported with its reason, and nothing is created.
    const QString problem = nameProblem(name);
    if (!problem.isEmpty()) {
        m_prompts.showMessage(QString::fromLatin1(RefusedNameText).arg(name, problem));
        return false;
    }
    const QString trimmed = name.trimmed();
    if (!makeFolders({m_folders.saveFolder()}))
        return false;
    // The trimmed name goes into the save folder, so "  Live " is written as Live.txt.
    const QString path = QDir(m_folders.saveFolder()).absoluteFilePath(withExtension(trimmed));
    // The save dialog asks before it replaces a file; so does a name typed here.
    if (QFileInfo::exists(path)
        && !m_prompts.askYesNo(QString::fromLatin1(ReplaceQuestion).arg(QFileInfo(path).completeBaseName())))
        return false;
    return saveTo(path, values, tell);
}

bool PresetFile::saveTo(const QString &path, const Values &values, Tell tell)
{
    QString error;
    // The write goes through CheckedFile; only a successful one updates the remembered folder or
    // shows the success message.
    if (!write(path, values, &error)) {
        m_prompts.showMessage(QStringLiteral("Error saving file: ") + error);
        return false;
    }
    m_folders.used(path);
    if (tell == Tell::Always)
        m_prompts.showMessage(QStringLiteral("File saved successfully: ") + QDir::toNativeSeparators(path));
    return true;
}

QString PresetFile::nameProblem(const QString &name)
{
    // The checks run in order and the first problem found is returned; an empty result means the
    // name is usable.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("a name is needed");
    if (trimmed.size() > MaxNameLength)
        return QStringLiteral("a name has at most %1 characters").arg(MaxNameLength);
    if (trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\')))
        return QStringLiteral("a name cannot hold / or \\; presets go to the preset folder");
    // Hidden on Unix, and so missing from the list.
    if (trimmed.startsWith(QLatin1Char('.')))
        return QStringLiteral("a name cannot start with a dot");
    // A preset is copied between systems: what one of them refuses in a
    // file name is refused here too.
    for (QChar c : trimmed) {
        // Any character below 0x20, or any of < > : " | ? *, refuses the name; "a:b" gives "a name
        // cannot hold :".
        if (c.unicode() < 0x20 || QStringLiteral("<>:\"|?*").contains(c))
            return QStringLiteral("a name cannot hold %1")
                .arg(c.unicode() < 0x20 ? QStringLiteral("control characters") : QString(c));
    }
    return QString();
}

std::optional<PresetFile::Values> PresetFile::open_preset_file(QString *text)
{
    const QString start = m_folders.startFolder();
    if (!makeFolders({m_folders.openFolder(), start}))
        return std::nullopt;
    const QString chosen = m_prompts.openFileName(QStringLiteral("Open Preset File"), start,
                                                  QString::fromLatin1(Filter), dialogExtras());
    if (chosen.isEmpty())
        return std::nullopt;
    return load_preset_from(chosen, text, Tell::Always);
}

std::optional<PresetFile::Values> PresetFile::load_preset_from(const QString &chosen, QString *text, Tell tell)
{
    // The path is made absolute first, so the messages and m_folders.used all see the full path.
    const QString path = QFileInfo(chosen).absoluteFilePath();
    QByteArray bytes;
    QString error;
    const std::optional<Values> values = readFile(path, &error, &bytes);
    if (!values) {
        m_prompts.showMessage(error);
        return std::nullopt;
    }
    if (text) {
        // The file's own lines, each ended by CR LF.
        QStringList lines = QString::fromUtf8(bytes.startsWith(ByteOrderMark) ? bytes.mid(3) : bytes)
                                .split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        // Only one trailing empty line, from the file's last line end, is dropped. The join then
        // puts CR LF after every line, so "A\rB" becomes "A\r\nB\r\n".
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        *text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    }
    m_folders.used(path);
    if (tell == Tell::Always)
        m_prompts.showMessage(QStringLiteral("File loaded successfully: ") + QDir::toNativeSeparators(path));
    return values;
}
