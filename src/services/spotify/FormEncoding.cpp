/*
 * Joins percent-encoded name=value pairs with "&" in list order; an empty list gives an empty
 * body.
 */
#include "services/spotify/FormEncoding.h"

QByteArray formUrlEncoded(const FormFields& fields) {
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += name.toUtf8().toPercentEncoding() + '=' + value.toUtf8().toPercentEncoding();
    }
    return body;
}
