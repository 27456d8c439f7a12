// The error that platform calls raise where the system would raise one.
#pragma once

#include <QString>

#include <stdexcept>

namespace platform {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& strMessage)
        : std::runtime_error(strMessage.toStdString()), m_strMessage(strMessage) {}
    const QString& Message() const { return m_strMessage; }

private:
    QString m_strMessage;
};

// The text of an operating-system error number, in the form the program shows.
QString SystemErrorText(int intErrno);

} // namespace platform
