/*
 * Edits the bank code table, with a side grid listing the current bank's accounts. The account
 * model selects rows by a bound bank ID and stamps that ID on new rows. openAccounts rebinds and
 * reopens it whenever the bank row changes or an account is saved. A pending account edit is
 * posted before the bank changes, before the main table posts, and whenever editing is switched.
 */
#include "frmBscBanks.h"

#include "DataModule.h"
#include "DictGrid.h"
#include "Guard.h"
#include "MsgBox.h"

#include <QHBoxLayout>
#include <QHeaderView>

TfrmBscBanks::TfrmBscBanks(QWidget *parent) : TfrmPrtBscTbl(parent)
{
    setObjectName(QStringLiteral("frmBscBanks"));
    setWindowTitle(QStringLiteral("银行编码表"));

    m_accounts = new DictModel(DM().dbMain(), QStringLiteral("CUSACC"), this);
    m_accounts->setObjectName(QStringLiteral("qryAccount"));
    m_accounts->setColumns({{QStringLiteral("ACCNO"), QStringLiteral("银行账号")}});
    // The ID placeholder starts at 0; openAccounts rebinds it to the current bank before every
    // open.
    m_accounts->setSelect(QStringLiteral("WHERE BANKID = :ID"), QStringLiteral("ORDER BY ACCNO"), {{QStringLiteral("ID"), 0}});
    m_accounts->onNewRecord = [this](int row) {
        // A new account row takes the bank ID of the row currently selected in the main table.
        m_accounts->setValue(row, QStringLiteral("BANKID"), currentValue(QStringLiteral("ID")));
    };
    m_accountGrid = new DictGrid(this);
    m_accountGrid->setObjectName(QStringLiteral("dbgAccount"));
    m_accountGrid->setDictModel(m_accounts);
    m_accountGrid->horizontalHeader()->setStretchLastSection(true);
    m_accountGrid->setMinimumWidth(240);
    m_accountGrid->beforeDelete = [](int) {
        return MsgBox(mbOkCancel, QStringLiteral("删除当前行的记录吗？")) == mrOk;
    };
    // Read again after a save so the list stays in account order.
    connect(m_accountGrid, &DictGrid::rowPosted, this, [this](int row) {
        const QString accNo = m_accounts->value(row, QStringLiteral("ACCNO")).toString();
        // The reload is queued, so it runs after the grid has finished handling the save. The
        // saved account number lets openAccounts put the cursor back on that account after
        // reordering.
        QMetaObject::invokeMethod(this, [this, accNo] { openAccounts(accNo); }, Qt::QueuedConnection);
    });
    sideArea()->addWidget(m_accountGrid);

    setTable(QStringLiteral("BANKS"),
             {{QStringLiteral("ID"), QStringLiteral("流水号")},
              {QStringLiteral("NAME"), QStringLiteral("银行名称")},
              {QStringLiteral("NUMCODE"), QStringLiteral("银行编码")},
              {QStringLiteral("PYCODE"), QStringLiteral("拼音码")}});
    setEditRoles(QStringLiteral("B"), QStringLiteral("你没有权限！"));
    setDesignedSize(860, 480);
    openTable();
    openAccounts();
}

void TfrmBscBanks::openAccounts(const QString &positionOn)
{
    const QVariant bank = currentValue(QStringLiteral("ID"));
    // With no current bank, -1 is bound in place of a null value.
    m_accounts->setBinds({{QStringLiteral("ID"), bank.isNull() ? QVariant(-1) : bank}});
    Guarded([this] { m_accounts->open(); });
    // A row below zero, such as an account that is not found, is clamped to the first row.
    const int row = positionOn.isEmpty() ? 0 : m_accounts->findRow(QStringLiteral("ACCNO"), positionOn);
    m_accountGrid->goToRow(qMax(0, row), 0);
}

void TfrmBscBanks::dbgResultRowChanged(int)
{
    // When the pending account edit cannot be posted, the account list is not reloaded for the new
    // bank.
    if (m_accountGrid->postCurrent())
        openAccounts();
}

bool TfrmBscBanks::postPending()
{
    // The account grid posts first; if it fails, the main table's own post is not attempted.
    return m_accountGrid->postCurrent() && TfrmPrtBscTbl::postPending();
}

void TfrmBscBanks::setEditing(bool on)
{
    TfrmPrtBscTbl::setEditing(on);
    m_accountGrid->setEditing(on);
}
