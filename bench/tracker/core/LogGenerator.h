// Synthetic application logs in the format of DBAppReg.dat, for the
// benchmarks of the log store and of the statistics: seven fields joined by
// U+00A4 in UTF-8, CR LF after every line, dates in dd/MM/yyyy from the
// oldest day to the newest. Logs made elsewhere can end their lines in CR
// alone or be UTF-16 with a byte-order mark. The same options always give the
// same bytes.
#pragma once

#include <QDate>
#include <QString>

#include <memory>

class QIODevice;

namespace benchgen {

struct LogOptions {
    qint64 lines = 1'000'000;
    int programs = 300;
    int days = 400;
    // The newest day: the fixed clock's day in the test support, so that
    // "today" and "this week" in the statistics find lines.
    QDate lastDay = QDate(2024, 3, 7);
    quint64 seed = 0x4876'4c6f'6753'6565ULL;
    QByteArray lineBreak = QByteArrayLiteral("\r\n");
    // UTF-16 little-endian after its mark instead of UTF-8.
    bool fUtf16 = false;
    // Every n-th line gets a date that cannot be read (0: none); the other
    // lines stay those of the same log without them.
    qint64 badDateEvery = 0;
};

struct LogStats {
    qint64 lines = 0;
    qint64 bytes = 0;
    qint64 badDates = 0;
};

// Writes the whole log; false when the device refuses a write.
bool WriteLog(QIODevice& out, const LogOptions& options, LogStats* pStats = nullptr);
bool WriteLogFile(const QString& strPath, const LogOptions& options, LogStats* pStats = nullptr);

// A typical finished entry without its line break, as the monitor hands it
// to TDBApps::SaveApp; variant picks one of many.
QString TypicalLine(quint64 variant, const QDate& date = LogOptions{}.lastDay);

// A log written once per run into a temporary folder of its own and removed
// when the program ends; asking again with the same options gives the same file.
class SharedLogFile {
public:
    static const SharedLogFile& Get(const LogOptions& options = {});
    // Empty when the file could not be written.
    QString Path() const { return m_strPath; }
    const LogStats& Stats() const { return m_stats; }
    ~SharedLogFile();

private:
    SharedLogFile() = default;
    struct Folder;
    std::unique_ptr<Folder> m_pFolder;
    QString m_strPath;
    LogStats m_stats;
};

} // namespace benchgen
