/*
 * Typed readers over the store's variant values: text() converts any stored type, while the other
 * readers accept only their own type, and real() also accepts integers.
 */
#include "platform/DefaultsStore.h"

#include <QLocale>

namespace {
// Merges the lambdas into one visitor whose call operator overloads on each alternative of the
// variant.
template <typename... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
// Clang before 17 does not deduce an aggregate's template arguments by itself.
template <typename... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;
} // namespace

std::optional<QString> DefaultsStore::text(const QString& key) const {
    const auto stored = value(key);
    if (!stored)
        return std::nullopt;
    // Reals use the shortest text that reads back to the same double, so 0.1 gives "0.1".
    return std::visit(
        Overloaded{
            [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); },
            [](qint64 i) { return QString::number(i); },
            [](double d) { return QString::number(d, 'g', QLocale::FloatingPointShortest); },
            [](const QString& s) { return s; },
        },
        *stored);
}

std::optional<qint64> DefaultsStore::integer(const QString& key) const {
    const auto stored = value(key);
    if (stored && std::holds_alternative<qint64>(*stored))
        return std::get<qint64>(*stored);
    return std::nullopt;
}

std::optional<bool> DefaultsStore::boolean(const QString& key) const {
    const auto stored = value(key);
    if (stored && std::holds_alternative<bool>(*stored))
        return std::get<bool>(*stored);
    return std::nullopt;
}

std::optional<double> DefaultsStore::real(const QString& key) const {
    const auto stored = value(key);
    if (!stored)
        return std::nullopt;
    if (const auto* d = std::get_if<double>(&*stored))
        return *d;
    // An integer such as 3 reads as 3.0; a Boolean or text gives nothing.
    if (const auto* i = std::get_if<qint64>(&*stored))
        return static_cast<double>(*i);
    return std::nullopt;
}
