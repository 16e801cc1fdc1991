#include "app/StatusLine.h"

#include "device/PedalResult.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>

#include <algorithm>

StatusLine::StatusLine(QStatusBar *bar) : QObject(bar), m_label(new QLabel(bar))
{
    m_label->setObjectName(QStringLiteral("lblGuide"));
    // In line with the labels above it, as wide as the window, and as many
    // lines tall as its text needs: a long line wraps, the window growing
    // at its foot, rather than ending in "…" with the rest only in a tool
    // tip. Two lines are kept at least, so the window keeps its size for the
    // usual lines.
    m_label->setContentsMargins(7, 2, 7, 3);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_label->installEventFilter(this);
    // Screen readers announce each new line as the label changes.
    m_label->setAccessibleName(QStringLiteral("Status line"));
    bar->addWidget(m_label, 1);
    bar->setSizeGripEnabled(false);
}

bool StatusLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label
        && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange
            || event->type() == QEvent::StyleChange))
        fit();
    return QObject::eventFilter(watched, event);
}

void StatusLine::fit()
{
    if (m_label->text() != m_text)
        m_label->setText(m_text);
    m_label->setAccessibleDescription(m_text);
    // The width is the window's; the height is what the text needs at it,
    // laid out as the label lays it out. (The label's own heightForWidth
    // never goes below the height set here, so it cannot say when a
    // shorter text needs less.)
    const QRect area = m_label->contentsRect();
    const QFontMetrics metrics = m_label->fontMetrics();
    const QRect text = metrics.boundingRect(QRect(0, 0, std::max(1, area.width()), QWIDGETSIZE_MAX),
                                            int(m_label->alignment()) | Qt::TextWordWrap, m_text);
    const int height = m_label->height() - area.height() + std::max(2 * metrics.lineSpacing(), text.height());
    if (m_label->minimumHeight() != height || m_label->maximumHeight() != height)
        m_label->setFixedHeight(height);
}

QString StatusLine::guidance(PedalCommandList::Stage stage)
{
    switch (stage) {
    case PedalCommandList::Stage::Closed:
        return QStringLiteral("Plug in the pedal and choose Connection → Connect.");
    case PedalCommandList::Stage::Open:
        return QStringLiteral("Connected. Press Request to read the pedal's settings.");
    case PedalCommandList::Stage::Bootloader:
        return QStringLiteral("The pedal's bootloader is ready: choose Firmware Upgrade → Start Firmware Upgrade.");
    case PedalCommandList::Stage::StatusRead:
        return QStringLiteral("Settings read. Click an effect to edit its sound; Save Parameters stores it on "
                              "the pedal.");
    }
    return {};
}

void StatusLine::guide(PedalCommandList::Stage stage)
{
    m_gone = false;
    say(guidance(stage));
}

void StatusLine::pedalGone()
{
    m_gone = true;
    say(QString::fromUtf8(GoneText));
}

void StatusLine::report(const PedalResult &result, const QString &done)
{
    // A command cut short by the pedal going away: what to do now matters
    // more than the driver's words, which its box has shown.
    if (m_gone)
        return;
    say(result ? done : result.reason());
}

void StatusLine::say(const QString &text)
{
    m_text = text;
    fit();
}

QString StatusLine::text() const
{
    return m_text;
}
