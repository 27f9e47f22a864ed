/*
 * Inserts the rows a fresh database starts with: system parameters and three warehouses on the
 * server, product grades and units in the local file, each under a fixed ID. All parameter rows go
 * through insertParam, so they share the same fixed columns. missingParams is the upgrade path for
 * the parameters. It matches each parameter by code rather than by ID and gives a missing one the
 * next free ID.
 */
#include "Seed.h"

#include "Sql.h"

#include <QVariant>

namespace Seed {

namespace {

// One system parameter. The code is the key missingParams looks rows up by, and the value goes
// into VALUE1.
struct Param {
    int id;
    const char *code;
    const char *name;
    const char *value;
};

// The system parameters of a new installation, each under its fixed ID.
const Param kParams[] = {
    {1, "ComName", "公司名称", ""},  {2, "ComAddr", "公司地址", ""},  {3, "ComTel", "公司电话", ""},
    {4, "ComEmail", "公司邮箱", ""}, {5, "ReportName", "报表标题", ""},
    {6, "ProdFunc", "显示生产功能(1显示)", ""},
    // The lot proposals of the sales bills: shown so the administrator finds the switches.
    {7, "LotAdvice", "批次建议与超卖提醒(0关闭)", "1"},
    {8, "LotRemnant", "零头箱数(少于此数先销)", "10"},
};

// The ID is passed apart from the Param so that missingParams can supply a computed ID instead of
// p.id. Every row gets an empty VALUE2, ISWAS 0 and ISFIX 1.
void insertParam(const QSqlDatabase &db, const QVariant &id, const Param &p)
{
    Sql::run(db, QStringLiteral("INSERT INTO SYSPARAM (ID, PRMCODE, NAME, VALUE1, VALUE2, ISWAS, ISFIX)"
                                " VALUES (:ID, :CODE, :NAME, :VALUE, '', 0, 1)"),
             {{QStringLiteral("ID"), id},
              {QStringLiteral("CODE"), QString::fromUtf8(p.code)},
              {QStringLiteral("NAME"), QString::fromUtf8(p.name)},
              {QStringLiteral("VALUE"), QString::fromUtf8(p.value)}});
}

} // namespace

void server(const QSqlDatabase &db)
{
    for (const Param &p : kParams)
        insertParam(db, p.id, p);
    // Warehouses 1, 2 and 3 have fixed meanings in the stock figures.
    struct Store { int id; const char *code; const char *name; };
    // Each warehouse is inserted under its given ID, not a generated one, so the IDs 1, 2 and 3
    // hold on every new server.
    static const Store stores[] = {{1, "01", "成品一仓"}, {2, "02", "成品二仓"}, {3, "03", "厂提"}};
    for (const Store &s : stores) {
        Sql::run(db, QStringLiteral("INSERT INTO STORE (ID, NUMCODE, NAME) VALUES (:ID, :CODE, :NAME)"),
                 {{QStringLiteral("ID"), s.id},
                  {QStringLiteral("CODE"), QString::fromUtf8(s.code)},
                  {QStringLiteral("NAME"), QString::fromUtf8(s.name)}});
    }
}

void missingParams(const QSqlDatabase &db)
{
    for (const Param &p : kParams) {
        const QString code = QString::fromUtf8(p.code);
        if (Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM SYSPARAM WHERE PRMCODE = :CODE"), {{QStringLiteral("CODE"), code}})
                .toInt() > 0)
            continue; // kept as the administrator left it
        // The fixed ID may hold a parameter the administrator added by hand.
        const QVariant id = Sql::scalar(db, QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM SYSPARAM"));
        // Example: a database holding IDs 1 to 6 and a hand-made row at 7 gives LotAdvice ID 8.
        // The next query then sees 8, so LotRemnant gets 9.
        insertParam(db, id, p);
    }
}

void local(const QSqlDatabase &db)
{
    struct Grade { int id; const char *code; const char *name; };
    // Grade IDs step by ten (10, 20, 30), while the stored code is the single digit.
    static const Grade grades[] = {{10, "1", "优等品"}, {20, "2", "正品"}, {30, "3", "合格品"}};
    for (const Grade &g : grades) {
        Sql::run(db, QStringLiteral("INSERT INTO PRODCLS (ID, NUMCODE, PRODCLS) VALUES (:ID, :CODE, :NAME)"),
                 {{QStringLiteral("ID"), g.id},
                  {QStringLiteral("CODE"), QString::fromUtf8(g.code)},
                  {QStringLiteral("NAME"), QString::fromUtf8(g.name)}});
    }
    static const char *units[] = {"箱", "片", "支", "套"};
    // The bound of 4 is the length of units, and the unit IDs run from 1 to 4 in array order.
    for (int i = 0; i < 4; ++i) {
        Sql::run(db, QStringLiteral("INSERT INTO UNIT (ID, NAME) VALUES (:ID, :NAME)"),
                 {{QStringLiteral("ID"), i + 1}, {QStringLiteral("NAME"), QString::fromUtf8(units[i])}});
    }
}

} // namespace Seed
