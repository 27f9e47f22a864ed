// Documents are changed by stores: no statement that writes (INSERT, UPDATE, DELETE) is
// built outside the data layer and the core libraries, so a window or a tool that wants
// to change a document has to go through the store that holds its rules.
#include "SourceScan.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// A literal that starts or carries a writing statement.
bool writes(const QString &literal)
{
    static const QRegularExpression write(
        QStringLiteral(R"(\b(INSERT\s+INTO|DELETE\s+FROM|UPDATE\s+[A-Z_%0-9.]+\s+SET|UPDATE\s+[A-Z_%0-9.]+\s*$))"),
        QRegularExpression::CaseInsensitiveOption);
    return write.match(literal).hasMatch();
}

// The data layer and the core libraries may write; everything else goes through them.
bool mayWrite(const QString &path)
{
    // The report computations are a core library too; the stock cost report keeps its
    // working rows there, inside its own transaction.
    return path.startsWith(QLatin1String("data/")) || path.contains(QLatin1String("/core/"))
        || path.startsWith(QLatin1String("reports/compute/"));
}

QStringList writingLines(const QString &src)
{
    QStringList found;
    for (const SourceScan::Literal &l : SourceScan::literals(SourceScan::withoutComments(src)))
        if (writes(l.text))
            found << QString::number(l.line);
    return found;
}

} // namespace

class TestWritePaths : public QObject
{
    Q_OBJECT
private slots:
    void scannerFindsWrites_data();
    void scannerFindsWrites();
    void onlyStoresBuildWrites();
};

void TestWritePaths::scannerFindsWrites_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("insert") << R"x(Sql::run(db, QStringLiteral("INSERT INTO STAFF (ID) VALUES (:ID)"));)x" << QStringList{"1"};
    QTest::newRow("update of a named table") << "x;\nq(\"update %1 set A = 1\");" << QStringList{"2"};
    QTest::newRow("update split over literals") << R"x(QStringLiteral("UPDATE TBILLINP" " SET A = 1"))x" << QStringList{"1"};
    QTest::newRow("delete") << R"x(s = "DELETE FROM " + t;)x" << QStringList{"1"};
    QTest::newRow("reading") << R"x(Sql::scalar(db, "SELECT MAX(ID) FROM STAFF WHERE NAME = :N");)x" << QStringList{};
    QTest::newRow("for update lock") << R"x(q(" FOR UPDATE");)x" << QStringList{};
    QTest::newRow("in a comment") << "// \"DELETE FROM STAFF\"\nx = 1;" << QStringList{};
    QTest::newRow("message text") << R"x(MsgBox(mbError, QStringLiteral("删除当前单据吗?"));)x" << QStringList{};
}

void TestWritePaths::scannerFindsWrites()
{
    QFETCH(QString, code);
    QFETCH(QStringList, lines);
    QCOMPARE(writingLines(code), lines);
}

void TestWritePaths::onlyStoresBuildWrites()
{
    const QString root = QStringLiteral(KB_SOURCE_DIR);
    const QStringList files = SourceScan::sourceFiles(root);
    QVERIFY2(files.size() > 50, "source folder not found");
    QStringList outside;
    for (const QString &rel : files) {
        if (mayWrite(rel))
            continue;
        QFile f(root + u'/' + rel);
        QVERIFY(f.open(QIODevice::ReadOnly));
        for (const QString &line : writingLines(QString::fromUtf8(f.readAll())))
            outside << rel + u':' + line;
    }
    for (const QString &w : std::as_const(outside))
        qWarning("a write built outside the stores: %s", qPrintable(w));
    QVERIFY2(outside.isEmpty(), "statements that write are built outside src/data and the core libraries (listed above)");
}

QTEST_GUILESS_MAIN(TestWritePaths)
#include "tst_writepaths.moc"
