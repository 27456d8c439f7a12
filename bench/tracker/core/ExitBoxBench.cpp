// The exit confirmation box, built as Hourvane builds it (a question box under
// its application object, in an X session whose platform theme names
// hicolor), with one hostile file in the user's icon theme: the time until the
// box is shown and the process's peak memory. Each case runs in a process of
// its own, with a HOME of its own, killed when the box has not shown in time
// (HV_EXIT_BOX_TIMEOUT_S, 60 s unless set).
#include "BenchSupport.h"

#include "GuardedApplication.h"
#include "XSession.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <zlib.h>

namespace {

// This argument turns a run of this same executable into the child that shows the box. main looks
// for it among all arguments before anything else is set up.
constexpr const char* kChildArg = "--exit-box-child";

// --- the child: the box, as the message presenter builds it ---

int RunChild(int argc, char** argv)
{
    TGuardedApplication app(argc, argv);
    // The peak is read once the application object exists and before the box is built. The parent
    // then sees both the application's own start and the peak that includes the box.
    const qint64 before = benchsupport::StatusBytes("VmHWM");
    QElapsedTimer timer;
    timer.start();
    QMessageBox box(QMessageBox::Question, QStringLiteral("Exit from Hourvane"),
                    QStringLiteral("Are you sure you wish to exit?"), QMessageBox::NoButton);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(box.addButton(QMessageBox::Yes));
    box.addButton(QMessageBox::No);
    box.show();
    // Waits, at most 50 ms per pass, until the window system reports the box exposed. The timer
    // therefore covers building and first showing the box, including whatever its question icon
    // costs, and not only the call to show().
    while (!box.windowHandle() || !box.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 ms = timer.elapsed();
    // This is the one line the parent parses with sscanf, so its keys and their order must match
    // the format there.
    std::printf("shown_ms=%lld before=%lld peak=%lld\n", static_cast<long long>(ms), static_cast<long long>(before),
                static_cast<long long>(benchsupport::StatusBytes("VmHWM")));
    std::fflush(stdout);
    return 0;
}

// --- the hostile files ---

void Write(const QString& strFile, const QByteArray& bytes)
{
    // Folders are made first. A failed open writes nothing and reports nothing, so
    // PlaceHostileFile still returns true.
    QDir().mkpath(QFileInfo(strFile).absolutePath());
    QFile file(strFile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Frames one PNG chunk: a big-endian 4-byte length of the data alone, the 4-byte type, the data,
// and a CRC-32 over type and data. For 3 bytes of data the chunk is 4+4+3+4 = 15 bytes.
QByteArray Chunk(const char* pszType, const QByteArray& data)
{
    QByteArray chunk;
    const quint32 len = quint32(data.size());
    chunk.append(char(len >> 24)).append(char(len >> 16)).append(char(len >> 8)).append(char(len));
    const QByteArray body = QByteArray(pszType, 4) + data;
    chunk += body;
    const quint32 crc = quint32(::crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    chunk.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    return chunk;
}

// A 32-pixel PNG with 40 zTXt chunks, each unpacking to 7.9 MB of text, within libpng's 8 MB a chunk.
QByteArray TextChunkPng()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const QByteArray text(7'900'000, 'a');
    // compressBound gives the most compress2 can need, and compress2 writes back the real size,
    // which truncate keeps.
    uLongf packedSize = compressBound(uLong(text.size()));
    QByteArray packed(qsizetype(packedSize), '\0');
    ::compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(text.constData()),
                uLong(text.size()), 9);
    packed.truncate(qsizetype(packedSize));
    QByteArray chunks;
    // Each keyword, Comment0 to Comment39, is followed by its terminating zero and the compression
    // method byte 0 (deflate), then the same packed text.
    for (int i = 0; i < 40; ++i)
        chunks += Chunk("zTXt", QByteArray("Comment") + QByteArray::number(i) + '\0' + '\0' + packed);
    // After IHDR: signature 8 bytes, IHDR 25.
    return png.left(33) + chunks + png.mid(33);
}

// A drawing with 20,000 style rules, each matched against every element.
QByteArray StyledSvg()
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\"><style>";
    // The rule for i = 0 is rect.c0{fill:#100000}. Every colour has six hex digits, up to #104e1f
    // for i = 19999.
    for (int i = 0; i < 20000; ++i)
        svg += "rect.c" + QByteArray::number(i) + "{fill:#" + QByteArray::number(0x100000 + i, 16) + "}\n";
    svg += "</style>";
    // The 1,000 rects use classes c0, c19, ..., c18981, spread across the rules, each one pixel
    // wide at x = i mod 32.
    for (int i = 0; i < 1000; ++i)
        svg += "<rect class=\"c" + QByteArray::number(i * 19) + "\" x=\"" + QByteArray::number(i % 32) +
               "\" y=\"0\" width=\"1\" height=\"32\"/>";
    return svg + "</svg>\n";
}

// The index declares the two folders the PNG and the SVG are written into, so each planted file
// sits in a folder the theme lists.
constexpr QByteArrayView kIndex = "[Icon Theme]\nName=Hicolor\nDirectories=32x32/status,scalable/status\n\n"
                                  "[32x32/status]\nSize=32\nContext=Status\nType=Threshold\n\n"
                                  "[scalable/status]\nSize=32\nMinSize=8\nMaxSize=512\nContext=Status\nType=Scalable\n";

enum class Hostile { None, FifoIndex, TextChunkPng, StyledSvg };

// The user's hicolor theme, in HOME, with the one file.
bool PlaceHostileFile(const QString& strHome, Hostile hostile)
{
    const QString strTheme = strHome + QStringLiteral("/.local/share/icons/hicolor");
    QDir().mkpath(strTheme);
    switch (hostile) {
    case Hostile::None:
        return true;
    case Hostile::FifoIndex:
        // Places a FIFO as index.theme. A reader that opens it blocks until a writer appears, and
        // none does; the parent's timeout covers that case.
        return ::mkfifo(QFile::encodeName(strTheme + QStringLiteral("/index.theme")).constData(), 0600) == 0;
    case Hostile::TextChunkPng:
        Write(strTheme + QStringLiteral("/index.theme"), kIndex.toByteArray());
        Write(strTheme + QStringLiteral("/32x32/status/dialog-question.png"), TextChunkPng());
        return true;
    case Hostile::StyledSvg:
        Write(strTheme + QStringLiteral("/index.theme"), kIndex.toByteArray());
        Write(strTheme + QStringLiteral("/scalable/status/dialog-question.svg"), StyledSvg());
        return true;
    }
    return false;
}

// Set by main only while its X session lives. BM_ExitBox skips when it is null or the session
// reports an error.
XSession* g_pSession = nullptr;

int TimeoutSeconds()
{
    bool fOk = false;
    const int intSeconds = qEnvironmentVariableIntValue("HV_EXIT_BOX_TIMEOUT_S", &fOk);
    // A missing, non-numeric, zero or negative value gives 60; HV_EXIT_BOX_TIMEOUT_S=5 gives 5.
    return fOk && intSeconds > 0 ? intSeconds : 60;
}

void BM_ExitBox(benchmark::State& state, Hostile hostile)
{
    if (!g_pSession || !g_pSession->Error().isEmpty()) {
        state.SkipWithError("no X session");
        return;
    }
    for (auto _ : state) {
        // A fresh HOME for each iteration, removed at the end of it, so nothing an earlier child
        // wrote carries over.
        QTemporaryDir home(QDir::tempPath() + QStringLiteral("/hv-bench-exitbox-XXXXXX"));
        if (!home.isValid() || !PlaceHostileFile(home.path(), hostile)) {
            state.SkipWithError("the private HOME could not be made");
            return;
        }
        // The child gets the X session's environment with HOME and the three XDG folders inside
        // the private HOME, the xcb platform in place of offscreen, and no XDG_CURRENT_DESKTOP.
        QProcessEnvironment env = g_pSession->Environment();
        const QString strHome = home.path();
        env.insert(QStringLiteral("HOME"), strHome);
        env.insert(QStringLiteral("XDG_DATA_HOME"), strHome + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), strHome + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), strHome + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        QProcess child;
        child.setProcessEnvironment(env);
        // The child's stderr passes straight through, while stdout stays captured for the figures
        // line.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kChildArg)});
        const int intTimeout = TimeoutSeconds();
        // On timeout, the child's peak is read from its /proc status while it still exists, and
        // then the child is killed. The iteration is recorded as the full timeout, for example 60
        // s, with a label rather than an error.
        if (!child.waitForFinished(intTimeout * 1000)) {
            const qint64 peak = benchsupport::StatusBytes("VmHWM", child.processId());
            child.kill();
            child.waitForFinished(-1);
            state.SetIterationTime(intTimeout);
            state.counters["peak_MB"] = double(peak) / benchsupport::kMB;
            state.SetLabel("not shown within " + std::to_string(intTimeout) + " s");
            continue;
        }
        const QByteArray out = child.readAllStandardOutput();
        long long ms = -1, before = -1, peak = -1;
        // Output that does not begin with all three figures, such as from a child that died before
        // printing, skips the whole case.
        if (std::sscanf(out.constData(), "shown_ms=%lld before=%lld peak=%lld", &ms, &before, &peak) != 3) {
            state.SkipWithError("the child gave no figures");
            return;
        }
        // With manual time, only the child's own measure from building the box to its exposure
        // counts. Process start and application setup stay out.
        state.SetIterationTime(double(ms) / 1000.0);
        state.counters["peak_MB"] = double(peak) / benchsupport::kMB;
        state.counters["before_box_MB"] = double(before) / benchsupport::kMB;
    }
}

// Each case runs once, as one child process with its own HOME.
BENCHMARK_CAPTURE(BM_ExitBox, no_hostile_file, Hostile::None)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExitBox, fifo_index_theme, Hostile::FifoIndex)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExitBox, text_chunk_png, Hostile::TextChunkPng)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExitBox, styled_svg, Hostile::StyledSvg)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Child mode is checked before RunBenchProgram. The child therefore keeps the HOME the parent
    // gave it, and the benchmark library never sees the child argument.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kChildArg) == 0)
            return RunChild(argc, argv);
    }
    return benchsupport::RunBenchProgram(argc, argv, [] {
        // One X session without a tray serves every case, and g_pSession is cleared before the
        // session is destroyed.
        XSession session(XSession::Tray::Without);
        g_pSession = &session;
        benchmark::RunSpecifiedBenchmarks();
        g_pSession = nullptr;
        return 0;
    });
}
