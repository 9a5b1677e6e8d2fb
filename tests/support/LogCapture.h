#pragma once

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <optional>

// Collects what the program logs (its log lines go to standard output) from construction to the
// first call of lines().
class LogCapture {
public:
    LogCapture() { testing::internal::CaptureStdout(); }
    ~LogCapture() { captured(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines that contain `text`.
    QStringList lines(const QString& text) {
        return captured().split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(text);
    }

private:
    const QString& captured() {
        if (!m_text)
            m_text = QString::fromStdString(testing::internal::GetCapturedStdout());
        return *m_text;
    }

    std::optional<QString> m_text;
};
