/*
 * Shortens text to a length and marks the cut with an ellipsis.
 */
#include "base/ServerText.h"

QString cutServerText(const QString& text, qsizetype maxLength) {
    if (text.size() <= maxLength)
        return text;
    if (maxLength <= 0)
        return {};
    qsizetype kept = maxLength - 1; // room for the ellipsis
    // A high surrogate starts a pair, so it goes too: maxLength 5 then keeps 3 units.
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + QChar(0x2026);
}
