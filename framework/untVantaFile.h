// The line reader of sectioned text files such as config.dat: sections open
// with ">" and close with "<", ";" starts a comment, and "<|!|>" stands for
// an empty value.
#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

class TVantaFiles {
public:
    // The token list of the second SplitLine.
    using TDynArrStr = QList<QString>;

    static inline const QString kEmptyValue = QStringLiteral("<|!|>");

    bool IsValidLine(const QString& strLine) const;
    QString GetFirstChar(const QString& strString) const;
    qint32 GetSectionIndex(const QStringList& vetSections, const QString& strSection) const;
    qint32 GetParameterIndex(const QStringList& vetParameters, const QString& strParameter) const;
    QString SplitLine(QString strFullLine, qint32 intHalf, QChar chrSeparator);
    QString SplitLine(QString strFullLine, qint32 intHalf, TDynArrStr& dynTokens, qint32 intMaxParams,
                      QChar chrSeparator);

private:
    static qint32 FindCharFrom(qint32 intStart, const QString& strText, QChar chrToFind);
    static void SplitRemainder(const QString& strText, QChar chrSeparator, TDynArrStr& dynTokens);
    static void PadTokens(qint32 intCount, TDynArrStr& dynTokens);
    // The field without the error handling around it.
    static QString Field(const QString& strLine, qint32 intHalf, QChar chrSeparator, bool& fExists);
};
