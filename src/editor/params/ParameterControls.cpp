/*
 * Builds the parameter window's widgets in code at fixed pixel positions, with their captions,
 * hints and accessible names. Along the way it records each parameter slot's caption in captions
 * and each slot-bearing widget in m_slotOf, and slotOf answers from that hash. setupControls must
 * run before anything else: every builder parents to the stored window, and the later methods
 * dereference the widget pointers. After that, showValuesOf and showSettingsOf push the pedal's
 * values into the widgets, and assignmentEntries and footswitchChoice read the hand's current
 * choices back.
 */
#include "params/ParameterControls.h"

#include "params/DialMapping.h"
#include "params/DialValueText.h"
#include "params/HintTexts.h"
#include "params/ParameterTable.h"
#include "prefs/FittedLists.h"
#include "widgets/OnOffSwitch.h"
#include "widgets/RotaryDial.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

// Dials are 40 x 40 with their label just below; switches 41 x 21.
constexpr int DialSize = 40;
// Wider than a dial, so a caption centred under one overhangs it by 12 px on each side: x + 20 −
// 32 = x − 12.
constexpr int LabelWidth = 64;
constexpr int LabelHeight = 15;
// Beside an open list's text: the check-mark column, the entry's padding and
// the list's frame.
constexpr int OpenListAllowance = 56;

}  // namespace

// Order matters only in that the window is stored first and the width pass runs last, after every
// builder has made its lists.
void ParameterControls::setupControls(QWidget *window)
{
    // Every builder and both make helpers fall back to this window as the parent, so it must be
    // set before any of them runs.
    m_window = window;
    buildDials();
    buildTracking();
    buildHarmonic();
    buildAssignments();
    buildFootswitch();
    buildCompare();
    // An open list is as wide as its widest entry needs, beside the column
    // for the check mark, however narrow the closed list is drawn.
    for (QComboBox *list : m_window->findChildren<QComboBox *>()) {
        // Each list is measured in its own font, because the width of its entries depends on that
        // font.
        const QFontMetrics metrics(list->font());
        int widest = 0;
        for (int i = 0; i < list->count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(list->itemText(i)));
        list->view()->setMinimumWidth(widest + OpenListAllowance);
    }
    // Closed, each shows its longest entry whole in every look.
    new FittedLists(m_window->findChildren<QComboBox *>(), m_window);
}

// A null parent means the window itself; the tracking group passes itself so its labels use group
// coordinates.
QLabel *ParameterControls::makeLabel(const QString &caption, const QRect &geometry, QWidget *parent)
{
    auto *label = new QLabel(caption, parent ? parent : m_window);
    label->setGeometry(geometry);
    return label;
}

// Places the dial at x, y, puts its caption just below it, and records the caption under `slot` in
// captions and the dial under `slot` in m_slotOf. For example, Dry at 15, 8 gets the caption
// rectangle 3, 48, 64 × 15.
RotaryDial *ParameterControls::makeDial(const char *name, const QString &label, int x, int y, int slot,
                                        DialFace face, QWidget *parent)
{
    auto *dial = new RotaryDial(parent ? parent : m_window);
    dial->setObjectName(QString::fromLatin1(name));
    dial->setValueFormatter(DialValueText::forSlot(slot));
    // An indicator only displays its value; a knob can also be turned.
    dial->setDisplayOnly(face == DialFace::Indicator);
    dial->setGeometry(x, y, DialSize, DialSize);
    dial->setAccessibleName(label);
    QLabel *caption = makeLabel(label, QRect(x + DialSize / 2 - LabelWidth / 2, y + DialSize, LabelWidth, LabelHeight),
                                parent);
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The buddy link ties the caption to its dial for mnemonics and accessibility.
    caption->setBuddy(dial);
    // `slot` indexes captions without a bounds check, so it must be below ParameterSlotCount.
    captions[std::size_t(slot)] = caption;
    m_slotOf.insert(dial, slot);
    return dial;
}

// Each dial's slot selects both its value formatter and the entry in captions that its label
// fills.
void ParameterControls::buildDials()
{
    // Only Input Level and Wave Clip are turned here; the others show what
    // the pedal or a preset holds, and look like the indicators they are.
    constexpr DialFace Knob = DialFace::Knob;
    constexpr DialFace Indicator = DialFace::Indicator;
    dialDry = makeDial("dialDry", QStringLiteral("Dry"), 15, 8, slot::Dry, Indicator);
    dialMinus1Oct = makeDial("dialMinus1Oct", QStringLiteral("-1 OCT"), 75, 8, slot::Minus1Oct, Indicator);
    dialInputLevel = makeDial("dialInputLevel", QStringLiteral("Input Level"), 208, 8, slot::InputLevel, Knob);
    dialClipWave = makeDial("dialClipWave", QStringLiteral("Wave Clip"), 267, 8, slot::WaveClip, Knob);
    dialSubMix = makeDial("dialSubMix", QStringLiteral("Sub Mix"), 15, 72, slot::SubMix, Indicator);
    dialMinus2Oct = makeDial("dialMinus2Oct", QStringLiteral("-2 OCT"), 75, 72, slot::Minus2Oct, Indicator);
    dialLowPass = makeDial("dialLowPass", QStringLiteral("Low Pass"), 15, 136, slot::LowPass, Indicator);
    dialHighPass = makeDial("dialHighPass", QStringLiteral("High Pass"), 75, 136, slot::HighPass, Indicator);
    dialRange = makeDial("dialRange", QStringLiteral("Range"), 15, 208, slot::Range, Indicator);
    dialInputLevel->setToolTip(hints::toolTip(hints::inputLevel()));

    // Switches all sit at x 136, each with its caption centred 1 px below: 136 + 20 − 32 = 124,
    // since 41 / 2 rounds down to 20.
    auto makeSwitch = [this](const char *name, const QString &label, int y, int slot) {
        auto *sw = new OnOffSwitch(m_window);
        sw->setObjectName(QString::fromLatin1(name));
        sw->setGeometry(136, y, 41, 21);
        sw->setAccessibleName(label);
        QLabel *caption = makeLabel(label, QRect(136 + 41 / 2 - LabelWidth / 2, y + 21 + 1, LabelWidth, LabelHeight));
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        captions[std::size_t(slot)] = caption;
        m_slotOf.insert(sw, slot);
        return sw;
    };
    swtWave = makeSwitch("swtWave", QStringLiteral("Wave"), 16, slot::Wave);
    swtSplit = makeSwitch("swtSplit", QStringLiteral("Split"), 61, slot::Split);
}

// The design's positions are given in window coordinates, and origin converts them into the
// group's.
void ParameterControls::buildTracking()
{
    // A framed group at 185, 73, 141 x 119; children in its coordinates.
    grpTrackingFunctions = new QGroupBox(QStringLiteral("Tracking Functions"), m_window);
    grpTrackingFunctions->setObjectName(QStringLiteral("grpTrackingFunctions"));
    grpTrackingFunctions->setGeometry(185, 73, 141, 119);
    const QPoint origin(185, 73);

    cmbGuitarTuning = new QComboBox(grpTrackingFunctions);
    cmbGuitarTuning->setObjectName(QStringLiteral("cmbGuitarTuning"));
    // For example, 194, 101 minus the group's 185, 73 puts the list at 9, 28 inside the group.
    cmbGuitarTuning->setGeometry(QRect(QPoint(194, 101) - origin, QSize(125, 22)));
    // Entries are added in table order, so a list index is the same entry index that
    // showSettingsOf passes to setCurrentIndex.
    for (std::string_view entry : TuningEntries)
        cmbGuitarTuning->addItem(toQString(entry));
    cmbGuitarTuning->setToolTip(hints::toolTip(hints::guitarTuning()));
    cmbGuitarTuning->setAccessibleName(QStringLiteral("Guitar tuning"));

    cmbSemitonesVariation = new QComboBox(grpTrackingFunctions);
    cmbSemitonesVariation->setObjectName(QStringLiteral("cmbSemitonesVariation"));
    cmbSemitonesVariation->setGeometry(QRect(QPoint(193, 125) - origin, QSize(45, 22)));
    for (std::string_view entry : SemitoneEntries)
        cmbSemitonesVariation->addItem(toQString(entry));
    cmbSemitonesVariation->setToolTip(hints::toolTip(hints::semitonesVariation()));
    cmbSemitonesVariation->setAccessibleName(QStringLiteral("Semitones"));
    QLabel *semitones = makeLabel(QStringLiteral("Semitones"), QRect(QPoint(243, 128) - origin, QSize(75, LabelHeight)),
                                  grpTrackingFunctions);
    semitones->setBuddy(cmbSemitonesVariation);

    chkDominantNoteCut = new QCheckBox(QStringLiteral("Dominant Notes Cut"), grpTrackingFunctions);
    chkDominantNoteCut->setObjectName(QStringLiteral("chkDominantNoteCut"));
    chkDominantNoteCut->setGeometry(QRect(QPoint(193, 148) - origin, QSize(130, 17)));
    chkDominantNoteCut->setToolTip(hints::toolTip(hints::dominantNoteCut()));
    chkHighNoteCut = new QCheckBox(QStringLiteral("High Notes Cut"), grpTrackingFunctions);
    chkHighNoteCut->setObjectName(QStringLiteral("chkHighNoteCut"));
    chkHighNoteCut->setGeometry(QRect(QPoint(193, 166) - origin, QSize(130, 17)));
    chkHighNoteCut->setToolTip(hints::toolTip(hints::highNoteCut()));
    // The check boxes carry their own text, so each one serves as its slot's caption.
    captions[slot::DominantNotesCut] = chkDominantNoteCut;
    captions[slot::HighNotesCut] = chkHighNoteCut;
    m_slotOf.insert(chkDominantNoteCut, slot::DominantNotesCut);
    m_slotOf.insert(chkHighNoteCut, slot::HighNotesCut);
}

// The frame surrounds the 1st Harmonic dial and its pitch list.
void ParameterControls::buildHarmonic()
{
    // A frame at 63, 200, 181 x 67 around the dial and the pitch list.
    auto *frame = new QFrame(m_window);
    frame->setObjectName(QStringLiteral("frm1stHarmonic"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setGeometry(63, 200, 181, 67);
    // lower() sends the frame to the bottom of the window's stacking, so the dial and list drawn
    // over it stay visible.
    frame->lower();
    dial1stHarmonic = makeDial("dial1stHarmonic", QStringLiteral("1st Harmonic"), 78, 208, slot::FirstHarmonic,
                               DialFace::Indicator);

    cmbVariableWavePitch = new QComboBox(m_window);
    cmbVariableWavePitch->setObjectName(QStringLiteral("cmbVariableWavePitch"));
    cmbVariableWavePitch->setGeometry(155, 229, 73, 22);
    for (std::string_view entry : harmonic_pitch_entries)
        cmbVariableWavePitch->addItem(toQString(entry));
    cmbVariableWavePitch->setMaxVisibleItems(12);
    // Starts with no pitch shown; showValuesOf selects one only when the pedal's value is in
    // harmonic_pitch_table.
    cmbVariableWavePitch->setCurrentIndex(-1);
    cmbVariableWavePitch->setAccessibleName(QStringLiteral("1st Harmonic Pitch"));
    QLabel *pitch = makeLabel(QStringLiteral("1st Harmonic Pitch"), QRect(132, 212, 110, LabelHeight));
    pitch->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    pitch->setBuddy(cmbVariableWavePitch);
    captions[slot::HarmonicPitch] = pitch;
    m_slotOf.insert(cmbVariableWavePitch, slot::HarmonicPitch);
}

// Each row gives a list's object name, its y and the member to fill. Each caption sits 16 px above
// its list: 313 − 15 − 1 = 297.
void ParameterControls::buildAssignments()
{
    makeLabel(QStringLiteral("Assign Controls"), QRect(195, 267, 120, LabelHeight))->setObjectName(
        QStringLiteral("lblAssignControls"));
    const struct {
        const char *name;
        int y;
        QComboBox **list;
    } lists[ControlCount] = {
        {"cmbAssignCtrlUNO", 313, &cmbAssignCtrlUNO},
        {"cmbAssignCtrlDUE", 353, &cmbAssignCtrlDUE},
        {"cmbAssignCtrlTRE", 400, &cmbAssignCtrlTRE},
        {"cmbAssignCtrlQUATTRO", 441, &cmbAssignCtrlQUATTRO},
        {"cmbAssignRemote", 482, &cmbAssignRemote},
    };
    for (int k = 0; k < ControlCount; ++k) {
        auto *list = new QComboBox(m_window);
        list->setObjectName(QString::fromLatin1(lists[k].name));
        list->setGeometry(195, lists[k].y, 120, 22);
        // The number of entries is asked per control, so the lists may differ in length.
        for (int e = 0; e < assignmentEntryCount(k); ++e)
            list->addItem(toQString(assignmentEntry(k, e)));
        const QString control = toQString(ControlNames[std::size_t(k)]);
        list->setAccessibleName(control);
        makeLabel(control, QRect(195, lists[k].y - LabelHeight - 1, 120, LabelHeight))->setBuddy(list);
        *lists[k].list = list;
        assignLists[std::size_t(k)] = list;
    }
}

void ParameterControls::buildFootswitch()
{
    lblShortPress = makeLabel(QStringLiteral("Footswitch Short Press:"), QRect(15, 323, 160, LabelHeight));
    lblLongPress = makeLabel(QStringLiteral("Footswitch Long Press:"), QRect(13, 385, 160, LabelHeight));
    auto makeRadio = [this](const char *name, const QString &caption, int y) {
        auto *radio = new QRadioButton(caption, m_window);
        radio->setObjectName(QString::fromLatin1(name));
        radio->setGeometry(15, y, 150, 19);
        return radio;
    };
    chkBypassShortPress = makeRadio("chkBypassShortPress", QStringLiteral("Bypass"), 339);
    chkChangePresetShortPress = makeRadio("chkChangePresetShortPress", QStringLiteral("Change Preset"), 358);
    chkBypassLongPress = makeRadio("chkBypassLongPress", QStringLiteral("Bypass"), 402);
    chkChangePresetLongPress = makeRadio("chkChangePresetLongPress", QStringLiteral("Change Preset"), 421);
    // Each group makes its pair of radio buttons exclusive, one group per press.
    FtswShortPress = new QButtonGroup(m_window);
    FtswShortPress->setObjectName(QStringLiteral("FtswShortPress"));
    FtswShortPress->addButton(chkBypassShortPress);
    FtswShortPress->addButton(chkChangePresetShortPress);
    FtswLongPress = new QButtonGroup(m_window);
    FtswLongPress->setObjectName(QStringLiteral("FtswLongPress"));
    FtswLongPress->addButton(chkBypassLongPress);
    FtswLongPress->addButton(chkChangePresetLongPress);
    // The defaults shown before any status arrives: a short press bypasses and a long press
    // changes the preset.
    chkBypassShortPress->setChecked(true);
    chkChangePresetLongPress->setChecked(true);
}


// lblHeard starts empty.
void ParameterControls::buildCompare()
{
    // Below the footswitch's presses.
    btnCompare = new QPushButton(QStringLiteral("Co&mpare"), m_window);
    btnCompare->setObjectName(QStringLiteral("btnCompare"));
    btnCompare->setCheckable(true);
    btnCompare->setGeometry(15, 452, 90, 24);
    lblHeard = makeLabel(QString(), QRect(15, 480, 170, LabelHeight));
    lblHeard->setObjectName(QStringLiteral("lblHeard"));
}

// Sets every control from `values` by slot, leaving the caller to block change handlers.
void ParameterControls::showValuesOf(const std::array<std::uint32_t, ParameterSlotCount> &values)
{
    auto value = [&values](int slot) { return values[std::size_t(slot)]; };
    // Most dials map over dial::DialScale, while Low Pass, High Pass and Range map over their own
    // step counts from ParameterTable.
    auto show = [&value](RotaryDial *dial, int slot, std::uint32_t scale) {
        dial->setAngle(value_to_dial_angle(value(slot), scale));
    };
    // A value that matches neither the on nor the off value leaves the switch as it was.
    auto showSwitch = [&value](OnOffSwitch *sw, int slot) {
        const ParameterInfo &info = ParameterTable[std::size_t(slot)];
        if (value(slot) == info.onValue)
            sw->setChecked(true);
        else if (value(slot) == info.offValue)
            sw->setChecked(false);
    };
    show(dialDry, slot::Dry, dial::DialScale);
    show(dialSubMix, slot::SubMix, dial::DialScale);
    show(dialMinus1Oct, slot::Minus1Oct, dial::DialScale);
    show(dialMinus2Oct, slot::Minus2Oct, dial::DialScale);
    showSwitch(swtWave, slot::Wave);
    show(dialLowPass, slot::LowPass, ParameterTable[slot::LowPass].steps);
    show(dialHighPass, slot::HighPass, ParameterTable[slot::HighPass].steps);
    show(dial1stHarmonic, slot::FirstHarmonic, dial::DialScale);
    showSwitch(swtSplit, slot::Split);
    show(dialRange, slot::Range, ParameterTable[slot::Range].steps);
    show(dialInputLevel, slot::InputLevel, dial::DialScale);
    show(dialClipWave, slot::WaveClip, dial::DialScale);
    // A value that is not in the pitch table leaves the list's current choice, possibly none,
    // unchanged.
    const auto pitch = std::find(harmonic_pitch_table.begin(), harmonic_pitch_table.end(), value(slot::HarmonicPitch));
    if (pitch != harmonic_pitch_table.end())
        cmbVariableWavePitch->setCurrentIndex(int(pitch - harmonic_pitch_table.begin()));
    // Only exactly 1 checks a box; any other value unchecks it.
    chkDominantNoteCut->setChecked(value(slot::DominantNotesCut) == 1);
    chkHighNoteCut->setChecked(value(slot::HighNotesCut) == 1);
}

void ParameterControls::showSettingsOf(const StatusShown &shown)
{
    if (shown.footswitch) {
        // In the order the pedal's report has always been shown.
        chkBypassShortPress->setChecked(!shown.footswitch->shortChangesPreset);
        chkChangePresetLongPress->setChecked(!shown.footswitch->longBypasses);
        chkBypassLongPress->setChecked(shown.footswitch->longBypasses);
        chkChangePresetShortPress->setChecked(shown.footswitch->shortChangesPreset);
    }
    // A control with no entry in the status keeps what it showed.
    for (int k = 0; k < ControlCount; ++k) {
        if (const std::optional<int> entry = shown.assignmentEntries[std::size_t(k)])
            assignLists[std::size_t(k)]->setCurrentIndex(*entry);
    }
    if (shown.tuningEntry)
        cmbGuitarTuning->setCurrentIndex(*shown.tuningEntry);
    if (shown.semitoneEntry)
        cmbSemitonesVariation->setCurrentIndex(*shown.semitoneEntry);
}

// A list with nothing chosen (index −1) is reported as entry 0.
std::array<int, ControlCount> ParameterControls::assignmentEntries() const
{
    std::array<int, ControlCount> entries{};
    for (int k = 0; k < ControlCount; ++k)
        entries[std::size_t(k)] = std::max(0, assignLists[std::size_t(k)]->currentIndex());
    return entries;
}

// Built from the short press's Change Preset button and the long press's Bypass button, in that
// order.
FootswitchChoice ParameterControls::footswitchChoice() const
{
    return {chkChangePresetShortPress->isChecked(), chkBypassLongPress->isChecked()};
}
