// Exits 0 when every file of the settings window's QML folder and the popup's root view are
// resources of the program, as the embedded library delivers them.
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
            QStringLiteral(":/preferences/") + files.next().mid(folder.size() + 1);
        if (QFile::exists(resource)) {
            ++found;
        } else {
            ++missing;
            std::printf("missing: %s\n", qPrintable(resource));
        }
    }
    const QString popupView = QStringLiteral(":/qt/qml/Murrelow/Popup/PopupView.qml");
    if (!QFile::exists(popupView)) {
        ++missing;
        std::printf("missing: %s\n", qPrintable(popupView));
    }
    std::printf("%d of the settings window's files found\n", found);
    return found > 0 && missing == 0 ? 0 : 1;
}
