// Shows message boxes and task dialogs. The real one uses Qt's widgets; tests
// put a recorder with scripted answers in its place.
#pragma once

#include <QString>

#include <memory>

class QWidget;

class IMsgPresenter {
public:
    virtual ~IMsgPresenter() = default;
    // A modal box with a Windows message-box style number (icon and buttons);
    // returns the Windows code of the pressed button. Raises on failure.
    virtual quint32 MessageBox(const QString& strText, const QString& strTitle, quint32 crdStyle) = 0;
    // A task dialog: window title, main instruction, content, common-button
    // flags and icon code; returns the Windows code of the pressed button.
    virtual int TaskDialog(QWidget* hndOwner, const QString& strTitle, const QString& strInstruction,
                           const QString& strContent, int intIcon, int intButtons) = 0;
};

std::unique_ptr<IMsgPresenter> CreateWidgetPresenter();
