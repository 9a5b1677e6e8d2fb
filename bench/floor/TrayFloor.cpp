// The floor that bench/startup-figures.sh measures the program against: a bare Qt Quick tray
// program. It puts up a tray icon with a menu and builds one hidden Qt Quick window; with
// "--albums N" the window shows a row of N generated albums.

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QStringList>
#include <QSystemTrayIcon>

namespace {

const QByteArray window = R"(
import QtQuick
Window {
    required property var albums
    width: 900; height: 420; visible: albums.length > 0; color: "#202020"
    title: "Tray floor"
    PathView {
        anchors.fill: parent
        model: albums
        pathItemCount: 9
        path: Path { startX: -120; startY: 210; PathLine { x: 1020; y: 210 } }
        delegate: Rectangle {
            required property int index
            required property string modelData
            width: 240; height: 240; radius: 8
            color: Qt.hsva((index * 47 % 360) / 360, 0.8, 0.8, 1)
            Text { anchors.bottom: parent.bottom; color: "white"; text: modelData }
        }
    }
}
)";

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TrayFloor"));
    QApplication::setQuitOnLastWindowClosed(false);
    QStringList albums;
    if (argc == 3 && QByteArray(argv[1]) == "--albums") {
        const int count = QByteArray(argv[2]).toInt();
        for (int i = 1; i <= count; ++i)
            albums.append(QStringLiteral("Album %1 by Artist %2").arg(i).arg(i % 97));
    }

    QPixmap icon(22, 22);
    icon.fill(Qt::white);
    QSystemTrayIcon tray{QIcon(icon)};
    QMenu menu;
    menu.addAction(QStringLiteral("Quit"), &app, &QCoreApplication::quit);
    tray.setContextMenu(&menu);
    tray.show();

    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("albums"), albums}});
    engine.loadData(window);
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}
