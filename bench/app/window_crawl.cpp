// ornitrax-window-bench: one crawl driven through the main window on the offscreen
// platform, as a user would start it (the address box and Start), with the list of
// visited pages shown. Prints one line of figures: pages, seconds, pages per second,
// peak memory, and the memory the crawl added per listed row.
//
//   ornitrax-window-bench URL [THREADS=16] [LIST_FILE]
//
// Settings live in memory (the user's settings file is not read or written); the data
// and work directories are made under $TMPDIR and removed afterwards.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "app/mainform.h"
#include "app/mrustore.h"
#include "app/visitedpagesmodel.h"
#include "engine/crawlrun.h"
#include "engine/dmdbf.h"
#include "platform/localaddress.h"
#include "store/settingsbackend.h"
#include "store/treg.h"
#include "ui/prompter.h"

namespace {

constexpr int kSampleRow = 1000;

// Messages go to standard error; the list export at the end goes to LIST_FILE (text).
class BenchPrompter : public Dialogs::Prompter {
public:
    QString listFile;
    void message(QWidget*, Dialogs::MessageKind, const QString& caption,
                 const QString& text) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    }
    bool confirm(QWidget*, const QString&) override { return false; }
    Dialogs::Answer askYesNoCancel(QWidget*, const QString&, const QString&) override {
        return Dialogs::Answer::No;
    }
    std::optional<QString> openFile(QWidget*, const Dialogs::FileDialogSetup&) override {
        return std::nullopt;
    }
    std::optional<Dialogs::SaveChoice> saveFile(QWidget*,
                                                const Dialogs::FileDialogSetup&) override {
        if (listFile.isEmpty())
            return std::nullopt;
        return Dialogs::SaveChoice{listFile, 2};
    }
    QString chooseDirectory(QWidget*, const QString&, const QString&) override { return {}; }
    void beep() override {}
    int exec(QDialog&) override { return 0; }
};

// Kilobytes of a field of /proc/self/status ("VmRSS", "VmHWM").
long statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: ornitrax-window-bench URL [THREADS=16] [LIST_FILE]\n");
        return 2;
    }
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/ornitrax-window-bench-XXXXXX"));
    QDir(scratch.path()).mkpath(QStringLiteral("data"));
    QDir(scratch.path()).mkpath(QStringLiteral("work"));

    auto settings = std::make_shared<Store::MemorySettings>();
    Store::TReg reg(Store::memorySettingsFactory(settings));
    reg.riMaxThreads.setText(args.value(2, QStringLiteral("16")).toStdString());
    reg.riVisitForeignSites.setText("false");
    reg.riEnableAutosave.setText("false");
    reg.riShowVisitedUrls.setText("true");
    reg.riShowEmailList.setText("true");
    BenchPrompter prompter;
    prompter.listFile = args.value(3);
    App::MemoryMruStore mru;
    Platform::SystemAddressSource addresses;

    App::TMainForm form(
        App::MainFormServices{reg,
                              prompter,
                              mru,
                              addresses,
                              (scratch.path() + QStringLiteral("/data")).toStdString(),
                              (scratch.path() + QStringLiteral("/work")).toStdString(),
                              QString(),
                              [](const QUrl&) { return true; },
                              nullptr,
                              {}});
    form.show();
    QApplication::processEvents();
    form.addressBox()->setEditText(args[1]);

    // Memory per row is the slope between the 1000th row and the end, so the window's
    // one-time costs (first paints, caches) do not count as rows.
    long rssAtSample = 0;
    int rowsAtSample = 0;
    QObject::connect(&form.visitedPages(), &QAbstractItemModel::rowsInserted, &form, [&] {
        if (rowsAtSample == 0 && form.visitedPages().totalRows() >= kSampleRow) {
            rowsAtSample = form.visitedPages().totalRows();
            rssAtSample = statusKb("VmRSS");
        }
    });
    QElapsedTimer clock;
    clock.start();
    form.StartCommand();  // returns when the search has ended
    const double seconds = clock.elapsed() / 1000.0;
    const long rssAfter = statusKb("VmRSS");

    Engine::TdmDbf* tables = form.run().tables();
    const int pages = tables ? tables->visitedCount() : 0;
    const int rows = form.visitedPages().totalRows();
    const double perRow = rows > rowsAtSample && rowsAtSample > 0
                              ? (rssAfter - rssAtSample) * 1024.0 / (rows - rowsAtSample)
                              : 0;
    std::printf(
        "window pages=%d seconds=%.2f pages_per_s=%.1f peak_rss_mb=%.1f rows=%d "
        "rss_growth_per_row_bytes=%.0f emails=%d\n",
        pages, seconds, seconds > 0 ? pages / seconds : 0, statusKb("VmHWM") / 1024.0, rows, perRow,
        tables ? tables->emailCount() : 0);
    return pages > 0 ? 0 : 1;
}
