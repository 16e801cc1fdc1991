#include "prefs/FittedLists.h"

#include <QComboBox>
#include <QEvent>

#include <algorithm>

namespace {

// Room kept between a widened list and its container's right edge, clear of
// a group's frame.
constexpr int EdgeRoom = 3;
// Beyond the size hint, which lets the longest entry touch the arrow.
constexpr int TextRoom = 4;

}  // namespace

FittedLists::FittedLists(const QList<QComboBox *> &lists, QObject *parent) : QObject(parent)
{
    for (QComboBox *list : lists) {
        m_lists.append({list, list->geometry()});
        list->installEventFilter(this);
    }
    update();
}

void FittedLists::update()
{
    // Lists drawn as one column (same container, left edge and width) stay
    // one column: all as wide as the widest needs.
    auto sameColumn = [](const Fitted &a, const Fitted &b) {
        return a.list->parentWidget() == b.list->parentWidget() && a.drawn.left() == b.drawn.left()
            && a.drawn.width() == b.drawn.width();
    };
    for (const Fitted &fitted : std::as_const(m_lists)) {
        QRect place = fitted.drawn;
        for (const Fitted &other : std::as_const(m_lists))
            if (sameColumn(fitted, other))
                place.setWidth(std::max(place.width(), other.list->sizeHint().width() + TextRoom));
        if (const QWidget *container = fitted.list->parentWidget()) {
            const int right = container->width() - EdgeRoom;
            if (place.right() > right && fitted.drawn.right() <= right)
                place.moveRight(right);
        }
        if (fitted.list->geometry() != place)
            fitted.list->setGeometry(place);
    }
}

bool FittedLists::eventFilter(QObject *watched, QEvent *event)
{
    // A new look re-polishes every list and then tells each of the change.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        update();
    return QObject::eventFilter(watched, event);
}
