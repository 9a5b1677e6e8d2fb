#pragma once

#include <QList>
#include <optional>

// One of the system's own shortcuts, its fields as the system stores them (each may be absent
// or of another type, which reads as absent here).
struct SymbolicHotkey {
    std::optional<bool> enabled;
    std::optional<qint64> code;
    std::optional<qint64> modifiers;
};

// The system's table of its own shortcuts.
class SymbolicHotkeyTable {
public:
    virtual ~SymbolicHotkeyTable() = default;
    // Absent when the table cannot be read.
    [[nodiscard]] virtual std::optional<QList<SymbolicHotkey>> symbolicHotkeys() const = 0;
};

// Linux desktops keep no such table that a program can read: it is empty.
class EmptySymbolicHotkeyTable final : public SymbolicHotkeyTable {
public:
    [[nodiscard]] std::optional<QList<SymbolicHotkey>> symbolicHotkeys() const override {
        return QList<SymbolicHotkey>{};
    }
};
