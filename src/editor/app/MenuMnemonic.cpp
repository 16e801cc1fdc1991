/*
 * Adds and reads '&' mnemonic marks in menu captions without otherwise changing them. marked and
 * markedLast insert one '&' before a chosen character; letterOf skips '&&' pairs to find the
 * letter a caption marks.
 */
#include "app/MenuMnemonic.h"

QString MenuMnemonic::marked(const QString &caption, QChar letter)
{
    const qsizetype at = caption.indexOf(letter, 0, Qt::CaseInsensitive);
    if (at < 0)
        return caption;
    return caption.left(at) + QLatin1Char('&') + caption.mid(at);
}

QChar MenuMnemonic::letterOf(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) != QLatin1Char('&'))
            return caption.at(i + 1).toUpper();
        ++i;
    }
    return {};
}

QString MenuMnemonic::markedLast(const QString &caption)
{
    if (caption.isEmpty())
        return caption;
    return caption.left(caption.size() - 1) + QLatin1Char('&') + caption.right(1);
}
