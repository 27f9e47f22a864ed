/*
 * Builds and runs a product stock dialog with four parts: the product's master data, a
 * box/piece/㎡/kg converter, and three pairs of grids showing stock on hand and sellable stock for
 * warehouses 1 to 3. LoadProduct reads the product through StockQueryProduct and shows it in the
 * controls kept in m_fields. It then fills the grids from a StockQuery snapshot. SetBrowseState
 * switches the window between browsing and editing. Insert and modify enter editing, and save
 * writes the controls back and returns to browsing; each of these actions, and delete, first
 * checks role C. The event filter makes Enter move focus, search from the code box, or convert
 * from a converter box, and other keys there record which box the conversion starts from.
 */
#include "frmProdDtl.h"

#include "DataModule.h"
#include "FooterGrid.h"
#include "Guard.h"
#include "LookupCombo.h"
#include "MsgBox.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QLocale>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace StockQuery;
using Source = StockQueryProduct::Source;

namespace {

// Shown by insert, modify, delete and save when the staff member lacks role C.
const QString kNoRight = QStringLiteral("你没有权限修改产品编码表！");

// Product columns whose controls are writable only while editing.
const QStringList kEditable = {"ID", "NAME", "SPEC", "PRODKINDID", "PYCODE", "UNIT", "SELLUNIT", "FIRSTPRICE",
                               "SECONDPRICE", "THIRDPRICE", "PIECE2BOX", "M2PIECE", "KG2PIECE"};
// These columns get a QDoubleValidator, are shown through QString::number and are read back as
// doubles; every other column stays text, except ID.
const QStringList kNumbers = {"FIRSTPRICE", "SECONDPRICE", "THIRDPRICE", "PIECE2BOX", "M2PIECE", "KG2PIECE"};

// Boxes with up to two decimals, without trailing zeros.
QString qtyText(double v)
{
    // Rounds to two decimals first, then strips trailing zeros and a dangling point: 3.456 gives
    // "3.46", 2.5 gives "2.50" then "2.5", and 4.0 gives "4.00" then "4". A tiny negative such as
    // -0.001 gives "-0.00" then "-0", which the return turns into "0".
    QString s = QString::number(std::round(v * 100.0) / 100.0, 'f', 2);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s == QStringLiteral("-0") ? QStringLiteral("0") : s;
}

} // namespace

// The window is built before SetBrowseState, because that method touches every control buildWindow
// creates.
TfrmProdDtl::TfrmProdDtl(QWidget *parent) : TfrmPrtDialog(parent)
{
    setObjectName(QStringLiteral("frmProdDtl"));
    setWindowTitle(QStringLiteral("产品库存查询"));
    buildWindow();
    // The window opens in browse mode, so the master fields are read-only until insert or modify.
    SetBrowseState(true);
    edProdNo->setFocus();
}

void TfrmProdDtl::buildWindow()
{
    auto *root = new QVBoxLayout(this);
    lbTitle = new QLabel(QStringLiteral("产品库存查询"), this);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    lbTitle->setAlignment(Qt::AlignCenter);
    QFont f = lbTitle->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    lbTitle->setFont(f);
    root->addWidget(lbTitle);
    root->addWidget(buildProductPanel());
    root->addWidget(buildConverter());
    root->addWidget(buildStockGrids(), 1);
    // The dialog keeps its designed size: six grids of five columns need the room.
    setMinimumSize(1120, 740);
}

QWidget *TfrmProdDtl::buildProductPanel()
{
    auto *panel = new QWidget(this);
    auto *g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    // Registers each product line edit in m_fields under its column name. showProduct,
    // productFromControls and SetBrowseState iterate that map. The event filter lets eventFilter
    // see Enter and other keys.
    auto edit = [&](const QString &field, const char *name) {
        auto *e = new QLineEdit(panel);
        e->setObjectName(QString::fromLatin1(name));
        if (kNumbers.contains(field))
            e->setValidator(new QDoubleValidator(e));
        m_fields.insert(field, e);
        e->installEventFilter(this);
        return e;
    };
    // Puts the label at grid column col*2 and the widget at col*2+1, so logical columns 0 to 2 use
    // grid columns 0 to 5; the widget columns 1, 3 and 5 get the stretch.
    auto place = [&](int row, int col, const char *label, QWidget *w, int span = 1) {
        g->addWidget(new QLabel(QString::fromUtf8(label), panel), row, col * 2);
        g->addWidget(w, row, col * 2 + 1, 1, span);
    };

    // The product code box is not in m_fields; showProduct skips it, and productFromControls adds
    // it as NUMCODE.
    edProdNo = new QLineEdit(panel);
    edProdNo->setObjectName(QStringLiteral("edProdNo"));
    edProdNo->setMaxLength(10);
    edProdNo->installEventFilter(this);
    btnQry = new QPushButton(QStringLiteral(" 查询"), panel);
    btnQry->setObjectName(QStringLiteral("btnQry"));
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(edProdNo, 1);
    codeRow->addWidget(btnQry);
    g->addWidget(new QLabel(QStringLiteral("产品编码："), panel), 0, 0);
    g->addLayout(codeRow, 0, 1);

    // The name spans three grid columns, 3 to 5, to the right edge.
    place(0, 1, "产品名称：", edit("NAME", "edName"), 3);
    place(1, 0, "产品规格：", edit("SPEC", "edSpec"));
    lcProdKind = new LookupCombo(panel);
    lcProdKind->setObjectName(QStringLiteral("lcProdKind"));
    // If the shared list is missing, the combo is left without a list.
    if (QAbstractItemModel *kinds = DM().lists()->list(QStringLiteral("tblProdKind")))
        lcProdKind->setList(kinds, QStringLiteral("ID"), QStringLiteral("NAME"),
                            {{QStringLiteral("NUMCODE"), QStringLiteral("编码")},
                             {QStringLiteral("NAME"), QStringLiteral("产品分类名称")}});
    lcProdKind->installEventFilter(this);
    // The combo is the only entry in m_fields that is not a line edit. showProduct and
    // productFromControls depend on this, because they send every non-line-edit entry to
    // lcProdKind.
    m_fields.insert(QStringLiteral("PRODKINDID"), lcProdKind);
    place(1, 1, "产品分类：", lcProdKind);
    place(1, 2, "拼 音 码：", edit("PYCODE", "edPyCode"));
    auto *edId = edit("ID", "edId");
    // ID is not in kNumbers, so this integer validator is its only one and limits typed ids to
    // 1..32767.
    edId->setValidator(new QIntValidator(1, 32767, edId));
    place(2, 0, "流 水 号：", edId);
    place(2, 1, "主 单 位：", edit("UNIT", "edUnit"));
    place(2, 2, "销售单位  ：", edit("SELLUNIT", "edSellUnit"));
    place(3, 0, "优等品单价：", edit("FIRSTPRICE", "edFirstPrice"));
    place(3, 1, "正品单价  ：", edit("SECONDPRICE", "edSecondPrice"));
    place(3, 2, "合格品单价：", edit("THIRDPRICE", "edThirdPrice"));

    auto *factors = new QHBoxLayout;
    factors->addWidget(edit("PIECE2BOX", "edPiece2Box"));
    factors->addWidget(new QLabel(QStringLiteral("片/箱"), panel));
    factors->addWidget(edit("M2PIECE", "edM2Piece"));
    factors->addWidget(new QLabel(QStringLiteral("㎡/片"), panel));
    factors->addWidget(edit("KG2PIECE", "edKg2Piece"));
    factors->addWidget(new QLabel(QStringLiteral("Kg/片"), panel));
    g->addWidget(new QLabel(QStringLiteral("单位转换："), panel), 4, 0);
    g->addLayout(factors, 4, 1, 1, 5);
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);

    connect(btnQry, &QPushButton::clicked, this, [this] { Guarded([this] { btnQryClick(); }); });
    return panel;
}

QWidget *TfrmProdDtl::buildConverter()
{
    auto *panel = new QWidget(this);
    auto *h = new QHBoxLayout(panel);
    h->setContentsMargins(0, 0, 0, 0);
    auto conv = [&](const char *name, const char *label) {
        auto *e = new QLineEdit(panel);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedWidth(90);
        e->installEventFilter(this);
        h->addWidget(e);
        h->addWidget(new QLabel(QString::fromUtf8(label), panel));
        return e;
    };
    edBox = conv("edBox", "箱＝");
    edPiece = conv("edPiece", "片＝");
    edM2 = conv("edM2", "㎡＝");
    edKg = conv("edKg", "Kg");
    // Wires each button to a member-function pointer run inside Guarded. autoDefault is off so
    // that Enter in a line edit does not click a dialog button; eventFilter and keyPressEvent
    // handle Enter instead.
    auto button = [&](const char *name, const char *caption, void (TfrmProdDtl::*handler)()) {
        auto *b = new QPushButton(QString::fromUtf8(caption), panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        h->addWidget(b);
        return b;
    };
    btnConvert = button("btnConvert", " 转  换", &TfrmProdDtl::btnConvertClick);
    h->addStretch(1);
    btnInsert = button("btnInsert", " 新增[F2]", &TfrmProdDtl::btnInsertClick);
    btnModify = button("btnModify", " 编   辑", &TfrmProdDtl::btnModifyClick);
    btnDelete = button("btnDelete", " 删   除", &TfrmProdDtl::btnDeleteClick);
    btnSave = button("btnSave", " 保存[F3]", &TfrmProdDtl::btnSaveClick);
    btnCancel = button("btnCancel", " 取   消", &TfrmProdDtl::btnCancelClick);
    // btnQry is created in buildProductPanel, so this line needs that panel to be built first.
    btnQry->setAutoDefault(false);
    return panel;
}

QWidget *TfrmProdDtl::buildStockGrids()
{
    auto *panel = new QWidget(this);
    auto *g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    const QStringList titles = {QStringLiteral("色号"), QStringLiteral("尺码"), QStringLiteral("优等品库存"),
                                QStringLiteral("正品库存"), QStringLiteral("合格品库存")};
    // The sellable grids also show each lot's first receipt and its age.
    const QStringList sellTitles = titles + QStringList{QStringLiteral("首次入库"), QStringLiteral("库龄(天)")};
    // The model is parented to its view; the reference parameter hands it back into the GridPair
    // for fill and clearStock.
    auto grid = [&](const QString &name, QStandardItemModel *&rows, const QStringList &heads) {
        auto *v = new FooterGrid(panel);
        v->setObjectName(name);
        rows = new QStandardItemModel(0, heads.size(), v);
        rows->setHorizontalHeaderLabels(heads);
        v->setModel(rows);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->verticalHeader()->hide();
        v->verticalHeader()->setDefaultSectionSize(22);
        v->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        return v;
    };
    // The suffixes give the object names dbgStock, dbgStock2 and dbgStock3, and the same for
    // dbgSellStock.
    const QString suffix[3] = {QString(), QStringLiteral("2"), QStringLiteral("3")};
    for (int k = 0; k < 3; ++k) {
        GridPair &p = m_grids[k];
        p.actualTitle = new QLabel(panel);
        p.sellTitle = new QLabel(panel);
        p.actual = grid(QStringLiteral("dbgStock") + suffix[k], p.actualRows, titles);
        p.sell = grid(QStringLiteral("dbgSellStock") + suffix[k], p.sellRows, sellTitles);
        // The day and the age take what they need; the figures share the rest.
        for (int c = titles.size(); c < sellTitles.size(); ++c)
            p.sell->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        g->addWidget(p.actualTitle, 0, k);
        g->addWidget(p.actual, 1, k);
        g->addWidget(p.sellTitle, 2, k);
        g->addWidget(p.sell, 3, k);
        // Selecting a row in the on-hand grid moves the sellable grid of the same warehouse to the
        // row with the same colour and size.
        connect(p.actual->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, k](const QModelIndex &cur) { pairRows(k, cur.row()); });
        QString name;
        // name stays empty unless the lookup sets it, so a title may show only its prefix.
        Guarded([&] { name = StoreName(DM().dbMain(), kStores[k]); });
        p.actualTitle->setText(QStringLiteral("实际库存(箱)——") + name);
        p.sellTitle->setText(QStringLiteral("销售库存(箱)——") + name);
    }
    return panel;
}

bool TfrmProdDtl::hasRoleC() const
{
    return DM().StaffHasRole(QStringLiteral("C"));
}

void TfrmProdDtl::LoadProduct(int prodId)
{
    // An id with no product yields an empty map, which showProduct renders as blank controls.
    m_product = StockQueryProduct::Load(DM().dbMain(), prodId);
    showProduct();
    // Overwrites whatever was typed in the code box; btnQryClick restores the typed text when
    // nothing was found.
    edProdNo->setText(m_product.value("NUMCODE").toString());
    // For an unknown product, passing 0 makes loadStock only clear the grids.
    loadStock(m_product.isEmpty() ? 0 : prodId);
}

void TfrmProdDtl::loadStock(int prodId)
{
    clearStock();
    if (prodId == 0)
        return;
    const Snapshot stock = StockQuery::Load(DM().dbMain(), prodId);
    for (int k = 0; k < 3; ++k) {
        fill(m_grids[k].actualRows, stock.actual[k]);
        // Passing the server's date adds the first-receipt and age columns, and ages count from
        // the server clock rather than the local one.
        fill(m_grids[k].sellRows, stock.sellable[k], DM().ServerNow().date());
        // Each sellable grid footers its own warehouse's rounded totals.
        setFooter(m_grids[k].sell, RoundedTotals(stock.sellable[k]));
    }
    // Only the first grid's footer: the product over every warehouse.
    setFooter(m_grids[0].actual, stock.actualTotals);
}

void TfrmProdDtl::clearStock()
{
    for (GridPair &p : m_grids) {
        // Clears rows and footers of all six grids, so an empty product leaves nothing behind.
        p.actualRows->removeRows(0, p.actualRows->rowCount());
        p.sellRows->removeRows(0, p.sellRows->rowCount());
        p.actual->clearFooter();
        p.sell->clearFooter();
    }
}

void TfrmProdDtl::fill(QStandardItemModel *model, const QList<StockRow> &rows, const QDate &today)
{
    for (const StockRow &r : rows) {
        // Each row holds colour, size and one cell per grade. The exact quantity is kept under
        // Qt::UserRole, while the text shows it rounded by qtyText.
        QList<QStandardItem *> items = {new QStandardItem(r.colorNo), new QStandardItem(r.sizeNo)};
        for (double q : r.qty) {
            auto *it = new QStandardItem(qtyText(q));
            it->setData(q, Qt::UserRole);
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items << it;
        }
        // The on-hand grids get the default invalid date, so they keep the five columns that match
        // their titles.
        if (today.isValid()) {
            const bool known = r.firstIn.isValid();
            items << new QStandardItem(known ? r.firstIn.toString(QStringLiteral("yyyy-MM-dd")) : QString());
            // The age is whole days from the first receipt's date to today; a lot received 30 days
            // ago shows 30. An unknown first receipt leaves both cells empty.
            auto *age = new QStandardItem(known ? QString::number(r.firstIn.date().daysTo(today)) : QString());
            age->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items << age;
        }
        model->appendRow(items);
    }
}

void TfrmProdDtl::setFooter(FooterGrid *grid, const GradeQty &totals)
{
    // Footer columns 2 to 4 are the three grade columns, after colour and size.
    for (int g = 0; g < 3; ++g)
        grid->setFooterText(2 + g, qtyText(totals[g]));
}

void TfrmProdDtl::pairRows(int k, int actualRow)
{
    const GridPair &p = m_grids[k];
    // A cleared selection reports row -1.
    if (actualRow < 0)
        return;
    const QString color = p.actualRows->item(actualRow, 0)->text();
    const QString size = p.actualRows->item(actualRow, 1)->text();
    // Takes the first sellable row matching both colour and size. If none matches, the sellable
    // grid keeps its current row.
    for (int r = 0; r < p.sellRows->rowCount(); ++r)
        if (p.sellRows->item(r, 0)->text() == color && p.sellRows->item(r, 1)->text() == size) {
            p.sell->setCurrentIndex(p.sellRows->index(r, 0));
            return;
        }
}

void TfrmProdDtl::showProduct()
{
    // With an empty m_product every value is null: line edits go blank and the combo gets an
    // invalid key.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const QVariant v = m_product.value(it.key());
        // Numbers pass through QString::number, so a stored 12.50 shows as 12.5.
        if (auto *e = qobject_cast<QLineEdit *>(it.value()))
            e->setText(v.isNull() ? QString() : (kNumbers.contains(it.key()) ? QString::number(v.toDouble()) : v.toString()));
        else
            lcProdKind->setKeyValue(v);
    }
}

QVariantMap TfrmProdDtl::productFromControls() const
{
    QVariantMap p;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        if (auto *e = qobject_cast<QLineEdit *>(it.value())) {
            // Blank text becomes a null value. Numbers are parsed in the C locale, so the decimal
            // point is always a dot and unparsable text becomes 0. ID becomes an int, and the rest
            // stay trimmed strings.
            const QString t = e->text().trimmed();
            if (t.isEmpty())
                p.insert(it.key(), QVariant());
            else if (kNumbers.contains(it.key()))
                p.insert(it.key(), QLocale::c().toDouble(t));
            else if (it.key() == u"ID")
                p.insert(it.key(), t.toInt());
            else
                p.insert(it.key(), t);
        } else {
            // An unset combo gives a null value, the same as a blank line edit.
            const QVariant k = lcProdKind->keyValue();
            p.insert(it.key(), k.isValid() ? k : QVariant());
        }
    }
    // NUMCODE comes from the code box, which is not one of m_fields.
    p.insert(QStringLiteral("NUMCODE"), edProdNo->text().trimmed());
    return p;
}

void TfrmProdDtl::SetBrowseState(bool browsing)
{
    // eventFilter and btnCancelClick read m_browsing to decide how Enter and cancel behave.
    m_browsing = browsing;
    // Line edits become read-only rather than disabled; the kind combo, which has no read-only
    // mode here, is disabled instead.
    for (const QString &f : kEditable)
        if (QWidget *w = m_fields.value(f)) {
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->setReadOnly(browsing);
            else
                w->setEnabled(!browsing);
        }
    // While editing, search, the converter, modify and delete are all off; cancel stays enabled in
    // both modes.
    for (QWidget *w : {static_cast<QWidget *>(btnQry), static_cast<QWidget *>(edBox), static_cast<QWidget *>(edPiece),
                       static_cast<QWidget *>(edM2), static_cast<QWidget *>(edKg), static_cast<QWidget *>(btnConvert),
                       static_cast<QWidget *>(btnModify), static_cast<QWidget *>(btnDelete)})
        w->setEnabled(browsing);
    btnInsert->setEnabled(browsing);
    btnSave->setEnabled(!browsing);
    // A red title marks edit mode; browsing restores the default style.
    lbTitle->setStyleSheet(browsing ? QString() : QStringLiteral("color: #c00000;"));
}

void TfrmProdDtl::btnQryClick()
{
    // A code with no product gives id 0.
    const int id = StockQueryProduct::FindByCode(DM().dbMain(), edProdNo->text().trimmed());
    // Keeps the typed code, because LoadProduct overwrites the code box with the found product's
    // NUMCODE, which is empty when nothing is found.
    const QString typed = edProdNo->text();
    LoadProduct(id);
    if (id == 0)
        edProdNo->setText(typed); // the operator corrects what was typed
    edProdNo->selectAll();
    edProdNo->setFocus();
}

void TfrmProdDtl::btnConvertClick()
{
    // m_source is set by eventFilter from the last non-Enter key pressed in a converter box. Until
    // one is pressed, convert does nothing.
    if (m_source == Source::None)
        return;
    StockQueryProduct::Conversion in{edBox->text(), edPiece->text(), edM2->text(), edKg->text(), {}};
    // The factors come from the loaded product; with no product loaded they are all 0.
    const auto out = StockQueryProduct::Convert(m_source, in, m_product.value("PIECE2BOX").toDouble(),
                                                m_product.value("M2PIECE").toDouble(),
                                                m_product.value("KG2PIECE").toDouble());
    if (!out.error.isEmpty()) {
        MsgBox(mbError, out.error);
        return;
    }
    edBox->setText(out.boxes);
    edPiece->setText(out.pieces);
    edM2->setText(out.m2);
    edKg->setText(out.kg);
}

void TfrmProdDtl::btnInsertClick()
{
    if (!hasRoleC()) {
        MsgBox(mbError, kNoRight);
        return;
    }
    // m_originalId 0 tells Save that the row is new.
    m_product = StockQueryProduct::NewProduct(DM().dbMain());
    m_originalId = 0;
    SetBrowseState(false);
    // Fields become writable first, then the new product's defaults are shown and the old stock is
    // cleared.
    showProduct();
    clearStock();
    edProdNo->clear();
    edProdNo->setFocus();
}

void TfrmProdDtl::btnModifyClick()
{
    if (!hasRoleC()) {
        MsgBox(mbError, kNoRight);
        return;
    }
    // Modify does nothing while no product is shown.
    if (m_product.isEmpty())
        return; // nothing shown to edit
    // Remembers the stored ID so that Save can find the row even if the ID field is changed while
    // editing.
    m_originalId = m_product.value("ID").toInt();
    SetBrowseState(false);
}

void TfrmProdDtl::btnDeleteClick()
{
    if (!hasRoleC())
        MsgBox(mbError, kNoRight);
    else
        MsgBox(mbInformation, QStringLiteral("为了保证数据的正确性和避免误操作，暂时不允许删除代码表的记录！"));
}

void TfrmProdDtl::btnSaveClick()
{
    if (!hasRoleC()) {
        MsgBox(mbError, kNoRight);
        return;
    }
    // A NUMCODE refusal focuses the code box, which is not in m_fields. Other refusals focus the
    // control for their column, and a column without a control gets no focus.
    const QVariantMap p = productFromControls();
    const auto refusal = StockQueryProduct::Check(p);
    if (!refusal.text.isEmpty()) {
        MsgBox(mbError, refusal.text);
        QWidget *w = refusal.field == u"NUMCODE" ? edProdNo : m_fields.value(refusal.field);
        if (w)
            w->setFocus();
        return;
    }
    StockQueryProduct::Save(DM().dbMain(), p, m_originalId); // a refusal keeps the edit state
    // Reloads by the ID just saved, so the controls show the stored values; the stock grids are
    // not reloaded here.
    m_product = StockQueryProduct::Load(DM().dbMain(), p.value("ID").toInt());
    m_originalId = 0;
    SetBrowseState(true);
    showProduct();
}

void TfrmProdDtl::btnCancelClick()
{
    // In browse mode the window closes without asking; while editing, the operator must confirm
    // losing the entry.
    if (!m_browsing && MsgBox(mbOkCancel, QStringLiteral("真的要取消当前记录的录入吗？")) != mrOk)
        return;
    // m_closing is set before calling QDialog::reject so that the overridden reject does not send
    // the close back into btnCancelClick.
    m_closing = true;
    QDialog::reject();
}

// Once m_closing is set, further reject calls do nothing.
void TfrmProdDtl::reject()
{
    // Escape and the close box go the way of " 取   消".
    if (!m_closing)
        Guarded([this] { btnCancelClick(); });
}

void TfrmProdDtl::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // F2 and F3 act only when their buttons are enabled, so insert works only while browsing and
    // save only while editing.
    case Qt::Key_F2:
        if (btnInsert->isEnabled())
            Guarded([this] { btnInsertClick(); });
        return;
    case Qt::Key_F3:
        if (btnSave->isEnabled())
            Guarded([this] { btnSaveClick(); });
        return;
    // Enter moves through the controls instead of reaching the dialog's default-button handling.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        TfrmPrtDialog::keyPressEvent(event);
    }
}

bool TfrmProdDtl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return TfrmPrtDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Maps each converter box to the unit the conversion starts from.
    const QHash<QObject *, Source> sources = {
        {edBox, Source::Boxes}, {edPiece, Source::Pieces}, {edM2, Source::SquareMetres}, {edKg, Source::Kilograms}};
    if (sources.contains(watched)) {
        if (!enter) {
            // Records the box being typed in; returning false lets the key reach it.
            m_source = sources.value(watched);
            return false;
        }
        // Enter in a converter box converts and then falls through to move focus to the next
        // control.
        Guarded([this] { btnConvertClick(); });
    } else if (watched == edProdNo && enter && m_browsing) {
        // Enter in the code box searches only while browsing; while editing, it falls through and
        // moves on like any other control.
        Guarded([this] { btnQryClick(); });
        return true; // the search keeps the focus on the code
    }
    // Enter in any other watched control is consumed after moving focus.
    if (enter) {
        focusNextChild();
        return true;
    }
    return false;
}
