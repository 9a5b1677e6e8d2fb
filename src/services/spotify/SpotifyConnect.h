#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The Connect cluster, transfer and play command of Spotify Connect: plain functions.

// Identifiers go into request paths, so only letters and digits are accepted.
bool isUsableDeviceID(const QString& identifier);

// What one cluster reply says about the device to play on.
struct ClusterReading {
    enum class Kind { notJSON, noDevices, devicesListed };
    Kind kind = Kind::notJSON;
    std::optional<QString> chosenDevice;
    bool chosenAsActive = false; // the reply's active device, chosen without a line
    QString deviceListLine;      // set for devicesListed
};
// Chooses the active device, else the device named `hostName`, else the first computer, else
// the only device; devices whose identifiers are not usable are passed over.
ClusterReading readCluster(const QByteArray& reply, const QString& hostName);

QByteArray transferBody();
// The play command for the album `contextID`, starting at `trackURI` when there is one.
QByteArray playCommandBody(const QString& contextID, const std::optional<QString>& trackURI,
                           bool shuffled);

// A reply body as UTF-8 text for the log, "?" when it is not UTF-8.
QString replyTextForLog(const QByteArray& body);
