#pragma once

#include <QTest>

#include <QProcess>
#include <QStringList>

// Real input through the X server, as a user's keyboard and mouse give it.
inline bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }) &&
           process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
