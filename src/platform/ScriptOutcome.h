#pragma once

#include <QString>
#include <optional>
#include <utility>

// Why a script run gave no result: the scripting system's error number and message.
struct ScriptError {
    // Error numbers of the scripting system that say the target application itself could not
    // answer, as opposed to an error inside the script.
    static constexpr qint64 applicationNotRunning = -600;
    static constexpr qint64 connectionInvalid = -609; // the application quit while answering
    static constexpr qint64 timedOut = -1712;
    // No scripting system on this machine (errOSASystemError).
    static constexpr qint64 scriptingUnavailable = -1750;

    qint64 number = 0;
    QString message;

    // The application was gone or did not answer in time: trying smaller scripts will not help.
    [[nodiscard]] bool isApplicationUnavailable() const {
        return number == applicationNotRunning || number == connectionInvalid ||
               number == timedOut || number == scriptingUnavailable;
    }
    [[nodiscard]] QString description() const {
        return QStringLiteral("%1 (%2)").arg(message).arg(number);
    }
};

// The result of one script run: a value, or the error that ended the run.
template <typename T> class ScriptOutcome {
public:
    static ScriptOutcome success(T value) {
        ScriptOutcome outcome;
        outcome.m_value = std::move(value);
        return outcome;
    }
    static ScriptOutcome failure(ScriptError error) {
        ScriptOutcome outcome;
        outcome.m_error = std::move(error);
        return outcome;
    }

    [[nodiscard]] bool ok() const { return m_value.has_value(); }
    [[nodiscard]] const T& value() const { return *m_value; }
    [[nodiscard]] const ScriptError& error() const { return m_error; }

private:
    ScriptOutcome() = default;
    std::optional<T> m_value;
    ScriptError m_error;
};
