#pragma once

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

// Collects what the program logs (its log lines go to standard output) from construction to the
// first call of lines(). GoogleTest prints its failure messages to standard output as well, so a
// check that fails meanwhile is captured too: when the capture ends on a failed test, what it
// took is written out again, the messages with it.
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
        if (!m_text) {
            const std::string text = testing::internal::GetCapturedStdout();
            if (testing::Test::HasFailure()) {
                std::fwrite(text.data(), 1, text.size(), stdout);
                std::fflush(stdout);
            }
            m_text = QString::fromStdString(text);
        }
        return *m_text;
    }

    std::optional<QString> m_text;
};
