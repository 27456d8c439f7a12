// The program's visual styles: "Charcoal Dark Slate" (Fusion with a dark
// palette of our own) and "Windows", the platform's default look.
#pragma once

#include <QString>
#include <QStringList>

class TStyleManager {
public:
    static inline const QString kDarkStyle = QStringLiteral("Charcoal Dark Slate");
    static inline const QString kPlainStyle = QStringLiteral("Windows");

    // The styles that can be applied.
    static QStringList StyleNames();
    // The name of the active style; "Windows" until another is applied.
    static QString ActiveStyleName();
    // Applies a style by name; reports a failure to the user and returns false.
    static bool TrySetStyle(const QString& strName);
};
