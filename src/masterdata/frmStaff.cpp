/*
 * A staff code table form over STAFF. The department and work-kind columns show lookups built from
 * their own tables, and NAME feeds the pinyin column. Editing is limited by setEditRoles with the
 * letters AE, and a legend of role letters sits beside the grid. A new row starts active, with the
 * hash of DefaultPassword as its password. Deleting is always refused. A change to ROLE goes
 * through only for an operator holding role A.
 */
#include "frmStaff.h"

#include "DataModule.h"
#include "Guard.h"
#include "MsgBox.h"
#include "Passwords.h"

#include <QHBoxLayout>
#include <QLabel>

// Every new staff row gets this password, stored only as the result of Passwords::hash (see
// tblResultNewRecord).
const QString TfrmStaff::DefaultPassword = QStringLiteral("0");

TfrmStaff::TfrmStaff(QWidget *parent) : TfrmPrtBscTbl(parent)
{
    setObjectName(QStringLiteral("frmStaff"));
    setWindowTitle(QStringLiteral("员工编码表"));
    // Each lookup handle is passed as the third element of its column below (DEPID, WORKKINDID);
    // the work-kind lookup also names its two headings.
    const auto depts = addLookup(QStringLiteral("SELECT ID, NUMCODE, NAME FROM DEPT ORDER BY NUMCODE, ID"));
    const auto kinds = addLookup(QStringLiteral("SELECT ID, NUMCODE, NAME FROM WORKKIND ORDER BY NUMCODE, ID"),
                                 QStringLiteral("编码"), QStringLiteral("工种名称"));
    using K = DictColumn::Kind;
    setTable(QStringLiteral("STAFF"),
             {{QStringLiteral("ID"), QStringLiteral("流水码")},
              {QStringLiteral("NUMCODE"), QStringLiteral("工号")},
              {QStringLiteral("NAME"), QStringLiteral("姓名")},
              {QStringLiteral("PYCODE"), QStringLiteral("拼音码")},
              {QStringLiteral("DEPID"), QStringLiteral("所属部门"), depts},
              {QStringLiteral("INDATE"), QStringLiteral("入职日期")},
              {QStringLiteral("OUTDATE"), QStringLiteral("离职日期")},
              {QStringLiteral("ISACTIVE"), QStringLiteral("是否~在职"), K::Check},
              {QStringLiteral("WORKKINDID"), QStringLiteral("工种"), kinds},
              {QStringLiteral("PSW"), QStringLiteral("密码"), K::Password, true},
              {QStringLiteral("ROLE"), QStringLiteral("权限")},
              {QStringLiteral("IDCARD"), QStringLiteral("身份证号")},
              {QStringLiteral("ADDR"), QStringLiteral("家庭住址")},
              {QStringLiteral("TEL"), QStringLiteral("联系电话")}});
    setEditRoles(QStringLiteral("AE"), QStringLiteral("你没有权限修改！"));
    setPinyinSource(QStringLiteral("NAME"));

    auto *legend = new QLabel(QStringLiteral("人员权限设置说明：\n\nA－管理员权限\nB－财务\nC－仓管员\nD－销售开单员\nE－收款员"), this);
    legend->setObjectName(QStringLiteral("lbLegend"));
    legend->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    legend->setMargin(8);
    legend->setFrameShape(QFrame::StyledPanel);
    sideArea()->addWidget(legend);
    setDesignedSize(1000, 520);
    // The table opens only after columns, roles, pinyin source and side legend are all set.
    openTable();
}

void TfrmStaff::tblResultNewRecord(int row)
{
    // The base initialisation runs first, so the two values set after it win over anything it put
    // in those fields.
    TfrmPrtBscTbl::tblResultNewRecord(row);
    tblResult()->setValue(row, QStringLiteral("ISACTIVE"), 1);
    tblResult()->setValue(row, QStringLiteral("PSW"), Passwords::hash(DefaultPassword));
}

bool TfrmStaff::tblResultBeforeDelete(int)
{
    // Returning false always cancels the delete; the message tells the operator to mark the person
    // as not active instead.
    MsgBox(mbInformation, QStringLiteral("为了数据安全性，暂时先不允许删除数据。如果录入错了，请把员工设置为不在职。"));
    return false;
}

bool TfrmStaff::tblResultBeforeChange(int, const QString &field, const QVariant &)
{
    // Only ROLE is guarded; every other field change is accepted here.
    if (field != QLatin1String("ROLE"))
        return true;
    // admin starts false, so unless the role check inside Guarded completes with true, the change
    // is refused.
    bool admin = false;
    Guarded([&] { admin = DM().StaffHasRole(QStringLiteral("A")); });
    if (!admin)
        MsgBox(mbError, QStringLiteral("只有系统管理员才能修改员工权限！"));
    return admin;
}
