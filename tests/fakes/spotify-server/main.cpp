// The fake Spotify as a program: tests and the benchmark start it, read the origin it prints on
// its first line and point the program's Spotify origins at it.

#include "fakes/FakeSpotify.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The name set here is what --help shows.
    QCoreApplication::setApplicationName(QStringLiteral("murrelow-fake-spotify"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A fake of Spotify's services on 127.0.0.1 for Murrelow's tests."));
    parser.addHelpOption();
    // Defaults to 6 when the option is not given.
    const QCommandLineOption albums(QStringLiteral("albums"),
                                    QStringLiteral("How many saved albums to serve (6)."),
                                    QStringLiteral("count"), QStringLiteral("6"));
    // A flag with no value: present or absent.
    const QCommandLineOption hold(QStringLiteral("hold"),
                                  QStringLiteral("Park every service request until POST "
                                                 "/fake/release."));
    const QCommandLineOption deviceName(QStringLiteral("device-name"),
                                        QStringLiteral("The Connect device's name."),
                                        QStringLiteral("name"));
    parser.addOptions({albums, hold, deviceName});
    // On --help or an unknown option, process prints and exits here, before any server starts.
    parser.process(app);

    FakeSpotify::Options options;
    bool ok = false;
    // Both "abc" and "0" fail here and end the program with status 2.
    options.albumCount = parser.value(albums).toInt(&ok);
    if (!ok || options.albumCount < 1) {
        std::fprintf(stderr, "--albums needs a positive count\n");
        return 2;
    }
    // Without the option, the Connect device keeps the name FakeSpotify::Options gives it.
    if (parser.isSet(deviceName))
        options.deviceName = parser.value(deviceName);

    FakeSpotify fake(options);
    // Holding is switched on before the origin is printed, so a client that waits for that line
    // can only reach the server with it already on.
    if (parser.isSet(hold))
        fake.holdReplies();
    // The origin must be the first line of output; it is flushed because stdout to a pipe is
    // block-buffered and the reader would otherwise wait.
    std::printf("%s\n", fake.baseUrl().toString().toUtf8().constData());
    std::fflush(stdout);
    // The event loop serves requests until the process is terminated.
    return app.exec();
}
