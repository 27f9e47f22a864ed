#pragma once

#include "LoginContext.h"
#include "ReportPeriod.h"
#include "Rows.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

// What the operator picked in the box "查询条件：" besides the dates.
struct ReportParams {
    QDateTime from;     // the pickers' values; only their days count for the bounds
    QDateTime to;
    int productId = 0;  // 0: none chosen
    int staffId = 0;    // 0: none chosen
    int storeId = 0;    // 0: every warehouse (the box cleared, or a report without the filter)
};

// One run of one report: where it reads, who asks and within which bounds.
struct ReportRequest {
    QSqlDatabase db;
    ReportParams params;
    ReportBounds bounds;
    QString staffNo; // the operator's staff number: the stock cost report keeps its rows under it
};

using ReportRows = std::shared_ptr<RowList>;
using ReportComputation = std::function<ReportRows(const ReportRequest &)>;

// Which parameter controls a report prepares and checks.
struct ParamSet {
    Dates dates = Dates::Month;
    bool store = false;        // filters by warehouse: the box is offered and its choice checked
    bool storeTicked = false;  // the warehouse box is ticked when the report is chosen
    bool product = false;      // needs one product: the box is ticked and cannot be cleared
    bool staff = false;        // the staff box is ticked and offered
    // Operators without this role see only their own rows: the staff box is locked to them.
    QString staffOwnUnlessRole;
    QString storeMissing = QStringLiteral("请选择正确的仓库！");
    QString staffMissing = QStringLiteral("需要输入员工工号");
    QString productMissing = QStringLiteral("请选择要查询的物料。");
};

// The texts around a report's rows: the preview title and the layout's date line for
// printed reports, the sub-titles and bottom line for the spreadsheet viewer.
struct ReportTexts {
    QString previewTitle;
    QString dateLine;
    QString preparedBy;   // "制表：" + name on the layouts that print it, else empty
    QString subTitle;
    QString subTitle2;
    QString bottomLine;
};

// What the header lines are made of: the pickers' texts and the chosen names.
struct ReportTextArgs {
    QString caption;
    QString from;         // "yyyy-MM-dd"
    QString to;
    QString operatorName;
    QString productText;  // as the product box shows it
    QString productUnit;  // the product's SELLUNIT
    QString storeText;    // empty when no warehouse is chosen
    QString staffText;
};

struct ReportOutput {
    enum class Kind { Layout, SheetModal, SheetModeless };
    Kind kind = Kind::Layout;
    QString layout;          // the printed layout's name for Kind::Layout
    bool hideZeros = false;  // the viewer leaves zero values out
    std::function<ReportTexts(const ReportTextArgs &)> texts;
    // A chart shown beside the sheet or preview, drawn from the same rows.
    enum class Chart { None, DailyAmounts, TopProducts, TopCustomers, LargestDebts };
    Chart chart = Chart::None;
};

// One entry of the report list: caption (also the title), the role letter and the
// refusal shown without it, the parameters, how the pickers become bounds, the output
// and the computation.
struct ReportEntry {
    QString caption;
    QString role;
    QString refusal;
    ParamSet params;
    BoundsKind bounds = BoundsKind::Period;
    ReportOutput output;
    ReportComputation compute;
    // Cost and profit reports first ask about sales not yet entered in the accounts.
    bool entryCheck = false;
};

namespace ReportCatalogue {

inline const QString kNoRight = QStringLiteral("你没有权限！");
inline const QString kNoEntry = QStringLiteral("你没有权限进入此界面");
inline const QString kTab = QStringLiteral("产品报表");

// Every report, in the order of the list.
const QList<ReportEntry> &entries();
// The entry with that caption, or nullptr.
const ReportEntry *find(const QString &caption);

// The bounds of a run from the pickers.
ReportBounds boundsOf(const ReportEntry &entry, const ReportParams &params);

// Header-line builders the entries share.
// Printed layout: the preview title is the caption, with the day or the period when
// asked; the date line "报表日期:" + to (day) or "统计日期:" + from--to.
enum class TitleDates { None, Day, Period };
std::function<ReportTexts(const ReportTextArgs &)> layoutTexts(TitleDates title, bool dayLine, bool preparedBy);

} // namespace ReportCatalogue
