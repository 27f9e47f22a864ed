#pragma once

#include "BillDocumentStore.h"

#include <QStringList>

// The intake count bill (BILLPRODINP / BILLPRODINC): one delivery of a work team into
// the finished-goods store, its lines holding the boxes counted per grade and rejects.
// The framework's document rules apply; the store adds the checks of the four counts.
class IntakeStore : public BillDocumentStore
{
public:
    explicit IntakeStore(const LoginContext &context);

    // The four counted columns and the titles the operator knows them by.
    static const QStringList &countColumns();
    static QString countTitle(const QString &column);

    // A count as the operator typed it: a number, not negative, within the cell limit.
    // Returns the refusal naming the column; the value becomes the number stored.
    static QString checkCount(const QString &column, QVariant &value);

    // A new intake bill (number drawn with the shared retry), state 0, dated now.
    Outcome createEmpty(const QString &workGroup, const QDateTime &billDate);

protected:
    Outcome prepareLine(const QString &billNo, QVariantMap &values) const override;
};
