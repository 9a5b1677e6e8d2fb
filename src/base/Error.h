#pragma once

#include <QString>
#include <exception>

// Root of every failure a caller may have to show: description() is the text the user sees.
class Error : public std::exception {
public:
    explicit Error(QString description)
        : m_description(std::move(description)), m_what(m_description.toUtf8()) {}

    [[nodiscard]] const QString& description() const { return m_description; }
    [[nodiscard]] const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};

// Work that was cancelled (a reset, a logout, a newer request) before it could finish.
class CancelledError : public Error {
public:
    CancelledError() : Error(QStringLiteral("The operation was cancelled.")) {}
};
