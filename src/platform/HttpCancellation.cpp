/*
 * Cancellation tokens: a flag plus two signals, one emitted by cancel() and one by cancelNow().
 */
#include "platform/HttpCancellation.h"

// The new token copies the owner's flag, so it starts cancelled if the owner already is.
// Cancelling the token alone leaves the owner untouched.
std::shared_ptr<HttpCancellation> HttpCancellation::linkedTo(const HttpCancellation& owner) {
    auto token = std::make_shared<HttpCancellation>();
    token->m_cancelled = owner.m_cancelled;
    connect(&owner, &HttpCancellation::cancelled, token.get(), &HttpCancellation::cancel);
    connect(&owner, &HttpCancellation::cancelledNow, token.get(), &HttpCancellation::cancelNow);
    return token;
}

void HttpCancellation::cancel() {
    if (m_cancelled)
        return;
    m_cancelled = true;
    Q_EMIT cancelled();
}

// Unlike cancel(), this emits on every call, even when the token was already cancelled.
void HttpCancellation::cancelNow() {
    m_cancelled = true;
    Q_EMIT cancelledNow();
}
