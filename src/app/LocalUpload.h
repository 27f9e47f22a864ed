#pragma once

#include "LocalTransfer.h"

#include <QList>
#include <QString>

// "本地数据上传": lists the local bills waiting, asks, uploads them and says how many
// went up (and how many stayed when the upload broke off).
void UploadLocalData();

// The waiting bills as the question lists them: count, then numbers and dates by kind.
QString WaitingBillsText(const QList<WaitingBill> &waiting);
