#include "base/ServerText.h"

QString cutServerText(const QString& text, qsizetype maxLength) {
    if (text.size() <= maxLength)
        return text;
    const bool splitsPair = maxLength > 0 && text.at(maxLength - 1).isHighSurrogate();
    return text.left(splitsPair ? maxLength - 1 : maxLength);
}
