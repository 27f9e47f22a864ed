/*
 * A dialog that sets the starting numbers of the local sales and order bill counters. The
 * constructor builds one edit per counter and fills each from the local database through
 * ReadLocalCounter. btnOKClick checks both entries, writes them together in a single
 * WriteLocalCounters call and closes only when Guarded reports that the write went through.
 * Counter pairs the table name used as the counter's key with the label shown in error messages.
 */
#include "frmSetLocalBN.h"

#include "LocalCounters.h"

#include "Guard.h"
#include "MsgBox.h"
#include "Sql.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

struct Counter {
    const char *table;
    const char *label;
};
// The table names are read as Latin-1 and the labels as UTF-8, matching how readCounter and
// btnOKClick convert them.
const Counter kSell{"BILLSELLP", "销售单"};
const Counter kOrder{"BILLORDERP", "订货单"};

QString readCounter(const QSqlDatabase &local, const Counter &c)
{
    return ReadLocalCounter(local, QString::fromLatin1(c.table));
}

} // namespace

TfrmSetLocalBN::TfrmSetLocalBN(const QSqlDatabase &local, QWidget *parent)
    : TfrmPrtDialog(parent), m_local(local)
{
    setObjectName(QStringLiteral("frmSetLocalBN"));
    setWindowTitle(QStringLiteral("frmSetLocalBN"));

    auto *group = new QGroupBox(QStringLiteral("请填写本地初始单据号："), this);
    edtSellNo = new QLineEdit(group);
    edtSellNo->setObjectName(QStringLiteral("edtSellNo"));
    edtOrderNo = new QLineEdit(group);
    edtOrderNo->setObjectName(QStringLiteral("edtOrderNo"));
    for (QLineEdit *e : {edtSellNo, edtOrderNo})
        e->setMinimumWidth(160);
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("销售单："), edtSellNo);
    form->addRow(QStringLiteral("订货单："), edtOrderNo);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOK, &QPushButton::clicked, this, &TfrmSetLocalBN::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Unlike the save in btnOKClick, the result of Guarded is not checked here.
    Guarded([&] {
        edtSellNo->setText(readCounter(m_local, kSell));
        edtOrderNo->setText(readCounter(m_local, kOrder));
    });
}

void TfrmSetLocalBN::btnOKClick()
{
    // The counters are advanced as numbers and end up in 10-character bill numbers.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
    // Validation and saving walk this one array, so both use the same order: sales first, then
    // orders.
    const std::pair<const Counter *, QLineEdit *> fields[] = {{&kSell, edtSellNo}, {&kOrder, edtOrderNo}};
    for (const auto &[counter, edit] : fields) {
        // The text is trimmed before the check, so surrounding spaces pass. Leading zeros also
        // pass: " 000123 " is accepted.
        if (!number.match(edit->text().trimmed()).hasMatch()) {
            MsgBox(mbError, QStringLiteral("%1的初始单号必须是不超过9位的数字").arg(QString::fromUtf8(counter->label)));
            edit->setFocus();
            edit->selectAll();
            // The first invalid field stops the check with its text selected, and nothing is
            // written until both fields pass.
            return;
        }
    }
    const bool saved = Guarded([&] {
        QList<std::pair<QString, QString>> values;
        for (const auto &[counter, edit] : fields)
            values.append({QString::fromLatin1(counter->table), QString::number(edit->text().trimmed().toLongLong())});
        WriteLocalCounters(m_local, values);
    });
    // When the write fails, the dialog stays open with the entries as typed.
    if (saved)
        accept();
}
