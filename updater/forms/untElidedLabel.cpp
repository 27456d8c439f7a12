#include "untElidedLabel.h"

#include <QPainter>
#include <QStyle>

namespace vu {

void TElidedLabel::paintEvent(QPaintEvent* pEvent)
{
    Q_UNUSED(pEvent);
    const QRect rect = contentsRect();
    const QString strText = text();
    const QString strShown = fontMetrics().elidedText(strText, Qt::ElideRight, rect.width());
    // The tooltip follows what is drawn: whole text, or the whole text beside its cut.
    const QString strTip = strShown == strText ? QString() : strText;
    if (toolTip() != strTip)
        setToolTip(strTip);
    QPainter painter(this);
    style()->drawItemText(&painter, rect, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), strShown, foregroundRole());
}

} // namespace vu
