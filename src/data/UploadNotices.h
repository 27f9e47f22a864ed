#pragma once

#include <QObject>
#include <QString>

// Tells open windows that a local bill now lives on the server under a new number, so a
// window showing the local bill can show the server bill instead.
class UploadNotices : public QObject
{
    Q_OBJECT
public:
    static UploadNotices &instance();

signals:
    // kind: "BILLSELL" or "BILLORDER".
    void billUploaded(const QString &kind, const QString &localNo, const QString &serverNo);
};
