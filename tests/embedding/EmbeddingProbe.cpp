// Exits 0 when every file of the settings window's QML folder, the popup's root view and the
// theme are resources of the program, as the embedded libraries deliver them.
#include <QDirIterator>
#include <QFile>
#include <cstdio>

int main() {
    const QString folder = QStringLiteral(PREFERENCES_QML_DIR);
    int found = 0;
    int missing = 0;
    QDirIterator files(folder, {QStringLiteral("*.qml"), QStringLiteral("*.svg")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString resource =
            QStringLiteral(":/qt/qml/Murrelow/Preferences/") + files.next().mid(folder.size() + 1);
        if (QFile::exists(resource)) {
            ++found;
        } else {
            ++missing;
            std::printf("missing: %s\n", qPrintable(resource));
        }
    }
    for (const QString& file : {QStringLiteral(":/qt/qml/Murrelow/Popup/PopupView.qml"),
                                QStringLiteral(":/qt/qml/Murrelow/Theme/Theme.qml")}) {
        if (!QFile::exists(file)) {
            ++missing;
            std::printf("missing: %s\n", qPrintable(file));
        }
    }
    std::printf("%d of the settings window's files found\n", found);
    return found > 0 && missing == 0 ? 0 : 1;
}
