// Look-ups a clerk types into: the filter's order of matches, and the drop-down list of a
// look-up field - filtered as typed, sized to its content, under its field, Enter takes
// the first match and Esc restores.
#include "LookupCombo.h"
#include "LookupFilter.h"
#include "LookupPopup.h"
#include "Screenshot.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

namespace {

// ID, NUMCODE, NAME, PYCODE
QStandardItemModel *customers(QObject *parent, int extra = 0)
{
    // The model holds six customers. Customer 5's pinyin is in capitals so that matching in either
    // case is tested. Extra rows get IDs from 100, codes X0000 upwards and the same pinyin, tcd,
    // to make long lists.
    auto *m = new QStandardItemModel(0, 4, parent);
    m->setHorizontalHeaderLabels({"ID", "NUMCODE", "NAME", "PYCODE"});
    const QList<QStringList> rows = {
        {"1", "C001", "散客", "sk"},
        {"2", "C002", "佛山金瑞陶瓷", "fsjrtc"},
        {"3", "C003", "陶然建材", "trjc"},
        {"4", "FS01", "南庄瓷砖店", "nzczd"},
        {"5", "C005", "佛山吉瑞建材", "FSJRJC"},
        {"6", "C006", "金瑞", "jr"},
    };
    for (const QStringList &r : rows) {
        QList<QStandardItem *> items;
        for (const QString &v : r)
            items << new QStandardItem(v);
        m->appendRow(items);
    }
    for (int i = 0; i < extra; ++i)
        m->appendRow({new QStandardItem(QString::number(100 + i)), new QStandardItem(QStringLiteral("X%1").arg(i, 4, 10, QChar(u'0'))),
                      new QStandardItem(QStringLiteral("陶瓷店%1").arg(i)), new QStandardItem(QStringLiteral("tcd"))});
    return m;
}

// Maps match rows to the IDs in column 0, so expectations can name customers by ID.
QList<int> ids(const QAbstractItemModel *m, const QList<int> &rows)
{
    QList<int> out;
    for (const int r : rows)
        out << m->index(r, 0).data().toInt();
    return out;
}

} // namespace

class TestLookup : public QObject
{
    Q_OBJECT
private slots:
    void filterOrder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("expected");
        // Expected IDs are in match order. "fs" gives FS01's code prefix (4) before the pinyin
        // matches 2 and 5. "金瑞" gives the name that starts with it (6) before the name that only
        // contains it (2). Blanks around the typed text are ignored.
        QTest::newRow("nothing typed: the whole list") << "" << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("pinyin initials, either case") << "fsjr" << QList<int>{2, 5};
        QTest::newRow("code prefix before pinyin") << "fs" << QList<int>{4, 2, 5};
        QTest::newRow("exact code first") << "C00" << QList<int>{1, 2, 3, 5, 6};
        QTest::newRow("name start before name part") << "金瑞" << QList<int>{6, 2};
        QTest::newRow("pinyin inside before name part") << "jr" << QList<int>{6, 2, 5};
        QTest::newRow("any part of the name") << "陶瓷" << QList<int>{2};
        QTest::newRow("no match") << "zzz" << QList<int>{};
        QTest::newRow("blanks around") << "  sk " << QList<int>{1};
    }
    void filterOrder()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, expected);
        QObject owner;
        QStandardItemModel *m = customers(&owner);
        LookupFilter filter;
        // build must run on the model before match is called.
        filter.build(m);
        QCOMPARE(ids(m, filter.match(typed)), expected);
    }

    void typingFiltersAndEnterTakesTheFirst()
    {
        Form f;
        QSignalSpy changed(f.combo, &LookupCombo::keyChanged);
        f.combo->setFocus();
        // Typing opens the popup, and its table shows only the two matches.
        QTest::keyClicks(f.combo, "fsjr");
        LookupPopup *popup = f.combo->lookupPopup();
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->filterText(), QString("fsjr"));
        QCOMPARE(ids(f.list, popup->matches()), (QList<int>{2, 5}));
        QCOMPARE(popup->table()->model()->rowCount(), 2);
        SaveScreenshot(popup, "lookup-fsjr");
        // Two backspaces leave "fs", so the order becomes 4, 2, 5. Typing "jr" restores "fsjr".
        QTest::keyClick(f.combo, Qt::Key_Backspace);
        QTest::keyClick(f.combo, Qt::Key_Backspace);
        QCOMPARE(ids(f.list, popup->matches()), (QList<int>{4, 2, 5}));
        QTest::keyClicks(f.combo, "jr");
        // Down and then Up come back to the first match, so Return takes customer 2. keyChanged
        // fires once, carrying 2.
        QTest::keyClick(f.combo, Qt::Key_Down);
        QTest::keyClick(f.combo, Qt::Key_Up);
        QTest::keyClick(f.combo, Qt::Key_Return);
        QVERIFY(!popup->isVisible());
        QCOMPARE(f.combo->keyValue().toInt(), 2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().first().toInt(), 2);

        // Down once: the second match.
        QTest::keyClicks(f.combo, "fsjr");
        QTest::keyClick(f.combo, Qt::Key_Down);
        QTest::keyClick(f.combo, Qt::Key_Return);
        QCOMPARE(f.combo->keyValue().toInt(), 5);

        // Esc: the list closes, the value stays.
        QTest::keyClicks(f.combo, "sk");
        // Esc closes the list without changing the key, which stays 5 from the previous pick.
        QTest::keyClick(f.combo, Qt::Key_Escape);
        QVERIFY(!popup->isVisible());
        QCOMPARE(f.combo->keyValue().toInt(), 5);
    }

    void typedValueComboRestoresOnEsc()
    {
        Form f;
        // With typed values accepted, "xyz" appended after 陶然建材 matches nothing. Esc then restores
        // the text and the key 3.
        f.combo->setAcceptsTypedValues(true);
        f.combo->setKeyValue(3);
        f.combo->setFocus();
        QTest::keyClick(f.combo->lineEdit(), Qt::Key_End);
        QTest::keyClicks(f.combo->lineEdit(), "xyz");
        QVERIFY(f.combo->isLookupOpen());
        QCOMPARE(f.combo->lookupPopup()->matches().size(), 0);
        QTest::keyClick(f.combo->lineEdit(), Qt::Key_Escape);
        QCOMPARE(f.combo->currentText(), QString("陶然建材"));
        QCOMPARE(f.combo->keyValue().toInt(), 3);

        // A typed value that names no record stays the value.
        f.combo->lineEdit()->selectAll();
        // XK01 names no customer, yet Return closes the list and keeps the typed text as the key
        // value.
        QTest::keyClicks(f.combo->lineEdit(), "XK01");
        QTest::keyClick(f.combo->lineEdit(), Qt::Key_Return);
        QVERIFY(!f.combo->isLookupOpen());
        QCOMPARE(f.combo->keyValue().toString(), QString("XK01"));
    }

    void listSizedToContentUnderItsField_data()
    {
        // A negative fieldY is measured up from the foot of the screen; above says whether the
        // list must then open above the field.
        QTest::addColumn<int>("extra");
        QTest::addColumn<int>("fieldY");
        QTest::addColumn<bool>("above");
        QTest::newRow("few rows, room below") << 0 << 100 << false;
        QTest::newRow("many rows, room below") << 500 << 100 << false;
        QTest::newRow("many rows, field at the screen's foot") << 500 << -60 << true;
    }
    void listSizedToContentUnderItsField()
    {
        QFETCH(int, extra);
        QFETCH(int, fieldY);
        QFETCH(bool, above);
        Form f(extra);
        const QRect screen = f.window.screen()->availableGeometry();
        // The window's top is placed fieldY below the screen top, or its bottom is placed 60
        // pixels above the screen bottom.
        f.window.move(screen.left() + 40, fieldY >= 0 ? screen.top() + fieldY : screen.bottom() + fieldY - f.window.height());
        QCoreApplication::processEvents();
        f.combo->showPopup();
        LookupPopup *popup = f.combo->lookupPopup();
        QVERIFY(popup->isVisible());
        QTableView *table = popup->table();
        // rows is the number of matches capped at kMaxRows: 6 with no extra rows, kMaxRows with
        // 506 rows. The viewport must hold that many rows and less than one row more.
        const int rows = qMin(popup->matches().size(), qsizetype(LookupPopup::kMaxRows));
        // Every row shown when few, at most the maximum when many; nothing more.
        QVERIFY(table->viewport()->height() >= rows * table->verticalHeader()->defaultSectionSize());
        QVERIFY(table->viewport()->height() < (rows + 1) * table->verticalHeader()->defaultSectionSize());
        QVERIFY(screen.contains(popup->geometry()));
        const QPoint field = f.combo->mapToGlobal(QPoint(0, 0));
        // Above the field, the list's bottom edge touches the field's top; otherwise the list's
        // top starts at the field's bottom. In both cases it starts at the field's left edge.
        if (above)
            QCOMPARE(popup->geometry().bottom() + 1, field.y());
        else
            QCOMPARE(popup->geometry().top(), field.y() + f.combo->height());
        QCOMPARE(popup->geometry().left(), field.x());
        // Columns wide enough for their text.
        for (int c = 0; c < table->model()->columnCount(); ++c)
            for (int r = 0; r < qMin(rows, 20); ++r) {
                const QString text = table->model()->index(r, c).data().toString();
                QVERIFY2(table->fontMetrics().horizontalAdvance(text) < table->columnWidth(c), qPrintable(text));
            }
        // The screenshot name is built from the data tag, with spaces turned into dashes.
        SaveScreenshot(popup, QStringLiteral("lookup-list-%1").arg(QTest::currentDataTag()).replace(u' ', u'-'));
        popup->dismiss();
    }

private:
    // The window owns the model and the combo. The combo keys on ID, shows NAME, and lists code,
    // name and pinyin in its drop-down under the given headers.
    struct Form {
        QWidget window;
        QStandardItemModel *list;
        LookupCombo *combo;
        explicit Form(int extra = 0)
        {
            list = customers(&window, extra);
            combo = new LookupCombo(&window);
            combo->setObjectName("lcDep");
            combo->setList(list, "ID", "NAME", {{"NUMCODE", "编码"}, {"NAME", "名称"}, {"PYCODE", "拼音码"}});
            auto *layout = new QVBoxLayout(&window);
            layout->addWidget(combo);
            layout->addStretch();
            window.resize(260, 80);
            window.show();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
    };
};

QTEST_MAIN(TestLookup)
#include "tst_lookup.moc"
