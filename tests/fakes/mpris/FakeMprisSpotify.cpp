// A stand-in for the Spotify client's MPRIS player on the session bus, for tests:
//   fake_mpris_spotify [--name <bus name>] <PlaybackStatus> [xesam:url] [mpris:trackid]
// It prints "ready" once its name is on the bus and runs until it is terminated, asked to Quit
// over the bus, or a minute has passed (a started client that a test lost ends on its own).

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QTimer>
#include <QVariantMap>
#include <cstdio>

class Root final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
public:
    explicit Root(QObject* parent) : QDBusAbstractAdaptor(parent) {}
public slots:
    void Quit() { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); }
};

class Player final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
public:
    Player(QObject* parent, QString status, QVariantMap metadata)
        : QDBusAbstractAdaptor(parent), m_status(std::move(status)),
          m_metadata(std::move(metadata)) {}
    QString playbackStatus() const { return m_status; }
    QVariantMap metadata() const { return m_metadata; }

private:
    QString m_status;
    QVariantMap m_metadata;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    QString busName = QStringLiteral("org.mpris.MediaPlayer2.spotify");
    if (arguments.size() > 2 && arguments[1] == QLatin1String("--name")) {
        busName = arguments[2];
        arguments.remove(1, 2);
    }
    if (arguments.size() < 2) {
        fprintf(stderr, "usage: fake_mpris_spotify <status> [url] [trackid]\n");
        return 2;
    }
    QVariantMap metadata;
    if (arguments.size() > 2 && !arguments[2].isEmpty())
        metadata.insert(QStringLiteral("xesam:url"), arguments[2]);
    if (arguments.size() > 3)
        metadata.insert(QStringLiteral("mpris:trackid"),
                        QVariant::fromValue(QDBusObjectPath(arguments[3])));
    QObject root;
    new Root(&root);
    new Player(&root, arguments[1], metadata);
    QTimer::singleShot(std::chrono::minutes(1), &app, &QCoreApplication::quit);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/mpris/MediaPlayer2"), &root) ||
        !bus.registerService(busName)) {
        fprintf(stderr, "fake_mpris_spotify: cannot register on the session bus\n");
        return 1;
    }
    printf("ready\n");
    fflush(stdout);
    return app.exec();
}

#include "FakeMprisSpotify.moc"
