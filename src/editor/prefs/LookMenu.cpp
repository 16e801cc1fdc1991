/*
 * Fills the Look submenu with one checkable item per look, applies the saved look at start-up and
 * applies and saves whichever item is clicked. Items are appended in look order, so an item's
 * index in m_items is its look number, and applyLook moves the check mark by that index.
 * BuildLookMenu has to run before ApplySavedLook or any applyLook call, since check marks are set
 * only on items that already exist. The action group makes the checked items exclusive.
 */
#include "prefs/LookMenu.h"

#include "app/LogSink.h"
#include "app/MenuMnemonic.h"
#include "prefs/LookTheme.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QTimer>

LookMenu::LookMenu(QMenu *menuLook, const QString &documents, LogSink &log, QObject *parent)
    : QObject(parent), m_menu(menuLook), m_preference(documents), m_log(log)
{
}

void LookMenu::BuildLookMenu()
{
    m_group = new QActionGroup(this);
    m_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    m_menu->setToolTipsVisible(true);
    QString taken;
    // Each look's mnemonic is the first letter or digit of its title, upper-cased, that no earlier
    // item took; for example "Slate" takes S and a later "Sand" takes A. A title with no free
    // character gets no mnemonic.
    for (int i = 0; i < ItemCount; ++i) {
        const std::optional<LookTheme> theme = LookTheme::load(LookTheme::name(i));
        const QString title = theme && !theme->title.isEmpty() ? theme->title : LookTheme::name(i);
        QChar letter;
        for (const QChar c : title) {
            if (c.isLetterOrNumber() && !taken.contains(c.toUpper())) {
                letter = c.toUpper();
                break;
            }
        }
        // A null letter is appended too, so the taken list keeps one entry per item.
        taken.append(letter);
        QString caption = title;
        // A literal ampersand is doubled so Qt does not read it as a mnemonic marker.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *item = m_menu->addAction(letter.isNull() ? caption : MenuMnemonic::marked(caption, letter));
        item->setObjectName(QStringLiteral("itmLook%1").arg(i));
        item->setCheckable(true);
        item->setToolTip(LookTheme::name(i));
        m_group->addAction(item);
        m_items.append(item);
        connect(item, &QAction::triggered, this, [this, item] { menuLookClickItem(item); });
    }
}

void LookMenu::ApplySavedLook()
{
    const LookPreference::Saved saved = m_preference.read();
    applyLook(saved.look);
    if (saved.problem.isEmpty())
        return;
    // The Debug Console is made after the main window; the line waits for it.
    QTimer::singleShot(0, this, [this, line = saved.problem] { m_log.PrintToConsole(line); });
}

void LookMenu::menuLookClickItem(QAction *item)
{
    // Because items were appended in look order, the index found here is the look number.
    const int look = int(m_items.indexOf(item));
    if (look < 0)
        return;
    applyLook(look);
    QString error;
    if (!m_preference.write(look, &error))
        m_log.PrintToConsole(error);
}

bool LookMenu::applyLook(int number)
{
    QString error;
    // A look that fails to load leaves m_current and the check marks unchanged, and the load error
    // goes to the log.
    const std::optional<LookTheme> theme = LookTheme::load(LookTheme::name(number), &error);
    if (!theme) {
        m_log.PrintToConsole(error);
        return false;
    }
    theme->apply();
    m_current = number;
    // The check mark follows the look in use.
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setChecked(i == number);
    return true;
}
