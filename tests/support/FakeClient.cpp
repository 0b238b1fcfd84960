/*
 * Records each write as its own entry, reporting every byte accepted; allBytes joins the entries
 * in order.
 */
#include "support/FakeClient.h"

int FakeClient::write(const char* data, int count) {
    writes.append(QByteArray(data, count));
    return count;
}

QByteArray FakeClient::allBytes() const {
    QByteArray all;
    for (const QByteArray& w : writes)
        all += w;
    return all;
}
