#include "PopupViews.h"

#include "popup/CoverImageProvider.h"

#include <QQmlEngine>

// Written by the build from the module's type registrations.
void qml_register_types_Murrelow_Popup();

void installPopupViews(QQmlEngine& engine, ArtworkStore& store) {
    // Canvas videos play through GStreamer: the other backend fails without an audio device.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    static const bool registered = [] {
        qml_register_types_Murrelow_Popup();
        return true;
    }();
    Q_UNUSED(registered);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QLatin1String(CoverImageProvider::name), new CoverImageProvider(store));
}

QUrl popupViewUrl() {
    return QUrl(QStringLiteral("qrc:/qt/qml/Murrelow/Popup/PopupView.qml"));
}
