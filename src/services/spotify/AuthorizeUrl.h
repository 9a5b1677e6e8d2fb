#pragma once

#include <QString>
#include <QUrl>

// The accounts service's authorize page for a PKCE login whose redirect goes to `redirectURI`.
QUrl authorizeUrl(const QUrl& accountsOrigin, const QString& clientID, const QString& redirectURI,
                  const QString& challenge, const QString& state);
