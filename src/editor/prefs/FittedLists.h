#pragma once

#include <QList>
#include <QObject>
#include <QRect>

class QComboBox;

// Keeps closed drop-down lists placed by hand as wide as their longest entry
// needs in the look in use: never narrower than drawn, wider where a look's
// padding or the font asks for it, and moved left where the wider list would
// pass its container's right edge; lists drawn as one column widen
// together. Worked out again whenever a look or a
// font changes, so no entry is cut in any look.
class FittedLists : public QObject {
    Q_OBJECT
public:
    FittedLists(const QList<QComboBox *> &lists, QObject *parent = nullptr);

    // Sets every list to the width its entries need now.
    void update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Fitted {
        QComboBox *list;
        QRect drawn;
    };
    QList<Fitted> m_lists;
};
