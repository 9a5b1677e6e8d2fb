/*
 * Reads the Connect cluster reply to choose a device, and builds the JSON bodies of the transfer
 * and play commands. readCluster takes the cluster's active device when it has a usable one.
 * Otherwise it picks among the listed devices and writes a log line describing all of them. The
 * other functions only build or convert values and keep no state.
 */
#include "services/spotify/SpotifyConnect.h"

#include "base/JsonFieldReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

// Only ASCII letters and digits pass: "a1b2" is usable, while "a-b" and "" are not.
bool isUsableDeviceID(const QString& identifier) {
    if (identifier.isEmpty())
        return false;
    for (const QChar c : identifier)
        if (c.unicode() > 0x7f || !c.isLetterOrNumber())
            return false;
    return true;
}

ClusterReading readCluster(const QByteArray& reply, const QString& hostName) {
    ClusterReading reading;
    const std::optional<QJsonObject> cluster = parseJsonObject(reply);
    if (!cluster)
        return reading;
    // A usable active device ends the reading at once, with no device list line.
    if (const QString active =
            jsonString(cluster->value(QLatin1String("active_device_id"))).value_or(QString());
        isUsableDeviceID(active)) {
        reading.kind = ClusterReading::Kind::devicesListed;
        reading.chosenDevice = active;
        reading.chosenAsActive = true;
        return reading;
    }
    const QJsonObject devices =
        jsonObject(cluster->value(QLatin1String("devices"))).value_or(QJsonObject());
    // An empty devices object, or one holding any value that isn't an object, reads as noDevices.
    bool allObjects = !devices.isEmpty();
    for (auto it = devices.begin(); it != devices.end(); ++it)
        allObjects = allObjects && it.value().isObject();
    if (!allObjects) {
        reading.kind = ClusterReading::Kind::noDevices;
        return reading;
    }
    reading.kind = ClusterReading::Kind::devicesListed;
    QStringList listed;
    std::optional<QString> named;
    std::optional<QString> computer;
    for (auto it = devices.begin(); it != devices.end(); ++it) {
        const QJsonObject device = it.value().toObject();
        const std::optional<QString> name = jsonString(device.value(QLatin1String("name")));
        const std::optional<QString> type = jsonString(device.value(QLatin1String("type")));
        // Every device goes into the log line, including those whose ID is unusable; a missing
        // name or type shows as "?".
        listed.append(QStringLiteral("%1: %2 (%3)")
                          .arg(it.key(), name.value_or(QStringLiteral("?")),
                               type.value_or(QStringLiteral("?"))));
        if (!isUsableDeviceID(it.key()))
            continue;
        // The optional compares equal only when a name is present and matches, and an empty host
        // name is never matched.
        if (!named && !hostName.isEmpty() && name == hostName)
            named = it.key();
        if (!computer && type == QLatin1String("computer"))
            computer = it.key();
    }
    reading.deviceListLine =
        QStringLiteral("cluster devices: ") + listed.join(QStringLiteral(", "));
    // Preference order: the device named like this host, then the first computer in iteration
    // order, then the only device when exactly one is listed. With two non-computer devices and no
    // name match, no device is chosen, though kind is still devicesListed.
    if (named)
        reading.chosenDevice = named;
    else if (computer)
        reading.chosenDevice = computer;
    else if (devices.size() == 1 && isUsableDeviceID(devices.begin().key()))
        reading.chosenDevice = devices.begin().key();
    return reading;
}

QByteArray transferBody() {
    const QJsonObject body{
        {QStringLiteral("transfer_options"),
         QJsonObject{{QStringLiteral("restore_paused"), QStringLiteral("pause")}}}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QByteArray playCommandBody(const QString& contextID, const std::optional<QString>& trackURI,
                           bool shuffled) {
    // contextID is a bare album ID; the prefix turns it into the album URI used in both the uri
    // and url fields.
    const QString contextURI = QStringLiteral("spotify:album:") + contextID;
    QJsonObject options{
        {QStringLiteral("license"), QStringLiteral("on-demand")},
        {QStringLiteral("player_options_override"),
         QJsonObject{{QStringLiteral("shuffling_context"), shuffled}}},
    };
    // Without a track URI, no skip_to is sent.
    if (trackURI)
        options.insert(QStringLiteral("skip_to"),
                       QJsonObject{{QStringLiteral("track_uri"), *trackURI}});
    const QJsonObject command{
        {QStringLiteral("endpoint"), QStringLiteral("play")},
        {QStringLiteral("context"),
         QJsonObject{{QStringLiteral("uri"), contextURI},
                     {QStringLiteral("url"), QStringLiteral("context://") + contextURI},
                     {QStringLiteral("metadata"), QJsonObject()}}},
        {QStringLiteral("play_origin"),
         QJsonObject{{QStringLiteral("feature_identifier"), QStringLiteral("harmony")},
                     {QStringLiteral("feature_version"), QStringLiteral("4.11.0-af0ef98")}}},
        {QStringLiteral("options"), options},
    };
    return QJsonDocument(QJsonObject{{QStringLiteral("command"), command}})
        .toJson(QJsonDocument::Compact);
}

QString replyTextForLog(const QByteArray& body) {
    // A body that isn't valid UTF-8 is logged as a single "?" rather than as converted bytes.
    if (!QByteArrayView(body).isValidUtf8())
        return QStringLiteral("?");
    return QString::fromUtf8(body);
}
