// Small pieces the program's windows are built from.
#pragma once

#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QString>

namespace winparts {

// An object with the name the program gives it.
template <typename T> T* Named(T* pObject, const char* szName)
{
    pObject->setObjectName(QLatin1String(szName));
    return pObject;
}

// A label that shows its text as it is.
inline QLabel* TextLabel(QWidget* pParent, const char* szName)
{
    auto* pLabel = Named(new QLabel(pParent), szName);
    pLabel->setTextFormat(Qt::PlainText);
    return pLabel;
}

// A square picture of an icon.
inline QLabel* Picture(QWidget* pParent, const char* szName, const QIcon& icon, int intSize)
{
    auto* pImage = Named(new QLabel(pParent), szName);
    pImage->setFixedSize(intSize, intSize);
    pImage->setPixmap(icon.pixmap(intSize, intSize));
    return pImage;
}

// A small dialog's frame: a title with the system menu and the close button only.
inline constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Lays a fixed-size window out as one column without margins.
inline QVBoxLayout* FixedColumn(QWidget* pWindow, const QSize& size)
{
    pWindow->setFixedSize(size);
    auto* pLayout = new QVBoxLayout(pWindow);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    return pLayout;
}

// The banner at the top of a dialog: a row of picture and texts on the base colour.
inline QWidget* Banner(QWidget* pParent, const char* szName, const QMargins& margins, QHBoxLayout*& pRow)
{
    auto* pPanel = Named(new QWidget(pParent), szName);
    pPanel->setBackgroundRole(QPalette::Base);
    pPanel->setAutoFillBackground(true);
    pRow = new QHBoxLayout(pPanel);
    pRow->setContentsMargins(margins);
    pRow->setSpacing(14);
    return pPanel;
}

} // namespace winparts
