// A label of fixed width whose text, when it does not fit, ends in "…" and
// is given whole as the label's tooltip, so nothing it says is lost.
#pragma once

#include <QLabel>

namespace vu {

class TElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};

} // namespace vu
