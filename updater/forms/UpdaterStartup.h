// VantaUpdater's start-up: global object, the product family's objects, the
// windows, the command file, and either the message loop or the end at once.
#pragma once

#include "untGlobalBase.h"

#include <QString>
#include <QStringList>
#include <QTranslator>

#include <functional>
#include <memory>

class QApplication;
class QWidget;

namespace vu {

class TFormMain;

inline const QString kUpdaterTitle = QStringLiteral("VantaUpdater");

// Qt's own texts (the buttons of its boxes) in Italian while it lives; they
// stay English where the translation is not installed.
class TItalianQtTexts {
public:
    TItalianQtTexts();
    ~TItalianQtTexts();
    TItalianQtTexts(const TItalianQtTexts&) = delete;
    TItalianQtTexts& operator=(const TItalianQtTexts&) = delete;
    bool Installed() const { return m_fInstalled; }

private:
    QTranslator m_translator;
    bool m_fInstalled = false;
};

// Makes the main window; the start-up's own when empty.
using TMainWindowFactory = std::function<std::unique_ptr<TFormMain>(const QStringList& slArguments)>;

// The image preview window, made hidden beside the main window.
std::unique_ptr<QWidget> CreatePreviewWindow(TFormMain& frmMain);

// Runs the program with the given services and command line (the program
// and its arguments); returns the process exit code.
int RunVantaUpdater(QApplication& app, TServices services, const QStringList& slArguments,
                    const TMainWindowFactory& fnCreateMain = {});

} // namespace vu
