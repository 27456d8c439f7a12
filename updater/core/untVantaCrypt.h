// The rolling substitution that enciphers the command file: each character
// found in the alphabet is replaced by the entry an offset further on, and the
// offset moves on with every such character. Other characters (line breaks
// among them) pass through and leave the offset alone.
#pragma once

#include <QList>
#include <QString>

namespace vu {

class TVantaCrypt {
public:
    // Both flags False: the alphabet of the command file.
    TVantaCrypt(bool fUseEasyArray, bool fUseEasyPlusArray);
    // A cipher over an alphabet of its own, of at least two entries.
    explicit TVantaCrypt(QList<qint32> dynAlphabet);

    QString CryptText(const QString& strText, qint32 intCKey) const;
    QString DecryptText(const QString& strCryptedText, qint32 intCKey) const;

    const QList<qint32>& Alphabet() const { return dynAlfaAsciiMap; }
    // The entry no output ever takes: a text holding it does not come back.
    QChar LastEntry() const { return QChar(char16_t(dynAlfaAsciiMap.last())); }

private:
    QString TransformText(const QString& strText, qint64 intStart, bool fDecrypt) const;

    QList<qint32> dynAlfaAsciiMap;
};

} // namespace vu
