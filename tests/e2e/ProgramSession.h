#pragma once

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// The real murrelow program as a user runs it, in folders of its own: user defaults that choose
// Spotify and point every Spotify origin at `spotifyOrigin`, and a desktop whose URL handler is
// headless chromium, which saves each page it ends on to browserPage().
class ProgramSession {
public:
    ProgramSession(QString program, QUrl spotifyOrigin);
    ~ProgramSession();

    bool start();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Waits for the program to end by itself; its exit code, or nothing when it did not end.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    void kill();

    bool browserOpened() const;  // whether the desktop was asked to open a URL
    QString browserPage() const; // the last page the browser ended on ("" before any)
    QString output() const;      // what the program printed so far
    QDir scratch() const { return QDir(m_scratch.path()); }
    QString configFolder() const { return m_scratch.filePath(QStringLiteral("config")); }
    QString dataFolder() const { return m_scratch.filePath(QStringLiteral("data")); }

private:
    QProcessEnvironment environment() const;
    void writeDefaults() const;
    void writeBrowser() const;

    const QString m_program;
    const QUrl m_spotifyOrigin;
    QTemporaryDir m_scratch;
    QProcess m_process;
    int m_runs = 0;
};
