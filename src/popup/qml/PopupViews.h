#pragma once

#include <QUrl>

class ArtworkStore;
class QQmlEngine;

// Makes the popup's views available to `engine`: the Murrelow.Popup module and the covers of
// `store` as "image://cover/...". Call once per engine, before loading popupViewUrl().
void installPopupViews(QQmlEngine& engine, ArtworkStore& store);

// The root view's component (Qt 6.4 loads a module's file by its resource URL).
QUrl popupViewUrl();
