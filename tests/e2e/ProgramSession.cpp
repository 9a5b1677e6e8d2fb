/*
 * Runs the program under test as a child process whose config, data and cache homes all lie in one
 * temporary scratch folder. Construction writes user defaults that point every Spotify origin at
 * the given URL. It also installs a shell script as the desktop's http and https handler; the
 * script records each opened URL and saves the page that headless chromium ends on. start()
 * launches the program with that environment and gives each run its own numbered log, which
 * output() joins. The destructor calls kill(), and the scratch folder is removed unless
 * MURRELOW_E2E_KEEP is set.
 */
#include "ProgramSession.h"

#include "Desktop.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

namespace {

// Creates the parent folders first, then replaces any earlier contents. Permissions are set after
// writing, which is how the script gets its execute bit. A file that cannot be opened is skipped
// without any report.
void writeFile(const QString& path, const QByteArray& contents,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(contents);
        file.setPermissions(permissions);
    }
}

} // namespace

ProgramSession::ProgramSession(QString program, QUrl spotifyOrigin)
    : m_program(std::move(program)), m_spotifyOrigin(std::move(spotifyOrigin)) {
    // Any non-empty MURRELOW_E2E_KEEP keeps the scratch folder after the session, so its logs and
    // browser files can be inspected.
    m_scratch.setAutoRemove(qEnvironmentVariableIsEmpty("MURRELOW_E2E_KEEP"));
    // Both files are written before any start(), so the first run already sees them.
    writeDefaults();
    writeBrowser();
}

ProgramSession::~ProgramSession() {
    kill();
}

void ProgramSession::writeDefaults() const {
    const QString origin = m_spotifyOrigin.toString();
    QJsonObject defaults{{"musicServiceKind", QJsonObject{{"text", "spotify"}}}};
    for (const char* key : {"spotifyAccountsOrigin", "spotifyClientTokenOrigin",
                            "spotifyWebApiOrigin", "spotifyPartnerApiOrigin", "spotifyImageOrigin"})
        defaults.insert(QLatin1String(key), QJsonObject{{"text", origin}});
    writeFile(configFolder() + QStringLiteral("/Murrelow/defaults.json"),
              QJsonDocument(defaults).toJson());
}

void ProgramSession::writeBrowser() const {
    // This folder holds the script, the list of opened URLs, chromium's profile and log, and the
    // saved page.
    const QString browser = m_scratch.filePath(QStringLiteral("browser"));
    // Headless chromium as the desktop's browser: it follows the authorize page's redirect to
    // the program's loopback listener and keeps the page it ends on.
    const QString script =
        QStringLiteral("#!/bin/sh\n"
                       "dir='%1'\n"
                       "echo \"$1\" >>\"$dir/opened\"\n"
                       "chromium --headless --no-sandbox --disable-gpu --no-first-run \\\n"
                       "    --disable-background-networking --disable-component-update \\\n"
                       "    --disable-sync --password-store=basic --user-data-dir=\"$dir/profile\" "
                       "--dump-dom \"$1\" \\\n"
                       "    >\"$dir/page.part\" 2>>\"$dir/chromium.log\"\n"
                       "mv \"$dir/page.part\" \"$dir/page.html\"\n")
            .arg(browser);
    // The page is dumped to page.part and then renamed, so browserPage() reads either the previous
    // page or the complete new one. The owner execute bit is needed for the desktop entry to
    // launch the script.
    writeFile(browser + QStringLiteral("/open-url"), script.toUtf8(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The desktop entry's %u hands the URL to the script as $1, and NoDisplay keeps the entry out
    // of menus.
    writeFile(dataFolder() + QStringLiteral("/applications/murrelow-test-browser.desktop"),
              "[Desktop Entry]\nType=Application\nName=Test browser\nNoDisplay=true\n"
              "MimeType=x-scheme-handler/http;x-scheme-handler/https;\nExec=" +
                  browser.toUtf8() + "/open-url %u\n");
    // mimeapps.list in XDG_CONFIG_HOME makes the test entry the default http and https handler, so
    // any URL the program opens reaches the script.
    writeFile(configFolder() + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/http=murrelow-test-browser.desktop\n"
              "x-scheme-handler/https=murrelow-test-browser.desktop\n");
}

QProcessEnvironment ProgramSession::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", configFolder());
    environment.insert("XDG_DATA_HOME", dataFolder());
    environment.insert("XDG_CACHE_HOME", m_scratch.filePath(QStringLiteral("cache")));
    // xcb is forced so the program's windows appear on an X server, where the test's own X11
    // queries can see them.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // Dropping XDG_CURRENT_DESKTOP and BROWSER leaves URL opening to the generic mimeapps lookup
    // rather than a desktop-specific opener or a BROWSER override.
    environment.remove("XDG_CURRENT_DESKTOP");
    environment.remove("BROWSER");
    environment.remove("QT_QUICK_BACKEND");
    return environment;
}

bool ProgramSession::start() {
    m_process.setProcessEnvironment(environment());
    // stderr and stdout are merged into the single log file of this run.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The counter is incremented before use, so the first run writes program-1.log, and output()
    // reads runs 1 through m_runs.
    m_process.setStandardOutputFile(
        m_scratch.filePath(QStringLiteral("program-%1.log").arg(++m_runs)));
    // MURRELOW_E2E_WRAP (such as "gdb -batch -ex run -ex bt --args") runs the program under a tool.
    QStringList command = qEnvironmentVariable("MURRELOW_E2E_WRAP").split(' ', Qt::SkipEmptyParts);
    // Without a wrapper the list is empty, so takeFirst() returns the program itself with no
    // arguments. With "gdb -batch ..." gdb becomes the executable and the program its last
    // argument.
    command.append(m_program);
    m_process.start(command.takeFirst(), command);
    // Reports false when the process has not started within 10 seconds.
    return m_process.waitForStarted(10000);
}

std::optional<int> ProgramSession::waitForExit(std::chrono::milliseconds timeout) {
    // Returns nothing when the process is still running once the timeout has passed.
    if (!waitUntil([this] { return !isRunning(); }, timeout))
        return std::nullopt;
    // A crash is reported as -1, because the exit code has no meaning after an abnormal exit.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

void ProgramSession::kill() {
    // Does nothing once the process has ended, so the destructor can call it after an explicit
    // kill().
    if (!isRunning())
        return;
    // The program first gets a terminate request, giving it 5 seconds to shut down. Only then is
    // it killed, with a further 2 seconds to wait.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QString ProgramSession::browserPage() const {
    QFile page(m_scratch.filePath(QStringLiteral("browser/page.html")));
    // A missing page gives an empty string, which is the state before any URL has been opened.
    return page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
}

bool ProgramSession::browserOpened() const {
    // The script appends the URL before chromium starts, so this becomes true while the page may
    // still be loading.
    return QFile::exists(m_scratch.filePath(QStringLiteral("browser/opened")));
}

QString ProgramSession::output() const {
    QString text;
    // Joins every run's log in run order; a log that cannot be opened is skipped.
    for (int run = 1; run <= m_runs; ++run) {
        QFile log(m_scratch.filePath(QStringLiteral("program-%1.log").arg(run)));
        if (log.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(log.readAll());
    }
    return text;
}
