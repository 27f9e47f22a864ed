// The look-up filter as a clerk types: each keystroke filters the whole list and
// refills the drop-down. 20 000 customers and 10 000 products, names from a pool of
// common shop-name characters (second-level ones among them), pinyin codes as the
// program computes them.
#include "BenchUtil.h"
#include "LookupCombo.h"
#include "LookupFilter.h"
#include "LookupPopup.h"
#include "Pinyin.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <ctime>

namespace {

// Processor time of this thread: on a shared machine the wall clock also counts the
// other programs' turns.
double cpuMs(const std::function<void()> &fn, int runs)
{
    // One untimed call comes before the measured runs.
    fn();
    QList<double> ms;
    for (int r = 0; r < runs; ++r) {
        timespec a{}, b{};
        // This clock counts only this thread's processor time. 0 s and 1 500 000 ns become 1.5 ms
        // below.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        fn();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        ms << (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
    }
    return Bench::median(ms);
}

QStandardItemModel *makeList(int n, const QString &codePrefix, bool products, QObject *parent)
{
    static const QString pool = QStringLiteral("佛山金瑞陶瓷建材南庄石湾鑫盛翡翠古铜地脚线恒丰宏达雅居美家华夏新世纪东鹏顺德中山广州"
                                               "江门肇庆清远韶关湛江茂名汕头潮州揭阳梅州惠州河源深圳珠海东莞");
    // A fixed seed gives the same names and codes on every run, so figures stay comparable.
    QRandomGenerator rng(20261213);
    auto *m = new QStandardItemModel(parent);
    m->setColumnCount(5);
    m->setHorizontalHeaderLabels({"ID", "NUMCODE", "NAME", "PYCODE", products ? "SPEC" : "TEL"});
    QList<QStringList> rows;
    for (int i = 0; i < n; ++i) {
        QString name;
        // bounded(6) yields 0 to 5, so names are 4 to 9 characters long.
        const int len = 4 + int(rng.bounded(6));
        for (int k = 0; k < len; ++k)
            name += pool.at(int(rng.bounded(pool.size())));
        rows << QStringList{QString::number(i + 1), codePrefix + QString::number(100000 + i), name,
                            PinyinInitials(name).left(10),
                            products ? QStringLiteral("600x600") : QStringLiteral("0757-8%1").arg(i, 6, 10, QChar(u'0'))};
    }
    // Rows are sorted by the pinyin code (column 3) before they enter the model.
    std::sort(rows.begin(), rows.end(), [](const QStringList &a, const QStringList &b) { return a[3] < b[3]; });
    for (const QStringList &r : rows) {
        QList<QStandardItem *> items;
        for (const QString &v : r)
            items << new QStandardItem(v);
        m->appendRow(items);
    }
    return m;
}

void run(const QString &what, int n, const QString &prefix, bool products)
{
    QWidget window;
    QStandardItemModel *list = makeList(n, prefix, products, &window);
    auto *combo = new LookupCombo(&window);
    combo->setList(list, QStringLiteral("ID"), QStringLiteral("NAME"),
                   {{QStringLiteral("NUMCODE"), QStringLiteral("编码")}, {QStringLiteral("NAME"), QStringLiteral("名称")},
                    {QStringLiteral("PYCODE"), QStringLiteral("拼音码")}});
    window.resize(300, 60);
    // The window is shown so that showPopup below has a visible combo to open from.
    window.show();

    // The first look-up reads the list once.
    LookupFilter built;
    // Building the filter's view of the list is measured on its own object, apart from the
    // keystrokes.
    const double build = Bench::measure(5, [&] { built.build(list, {QStringLiteral("NAME")}); });
    Bench::report(Bench::Figure::plain(QStringLiteral("%1 %2: read the list for the filter").arg(n).arg(what), build, 0));

    // Each keystroke: filter and refill the open drop-down.
    combo->showPopup();
    LookupPopup *popup = combo->lookupPopup();
    double worst = 0;
    // Pinyin prefixes grow one key at a time, then come a Chinese substring and a code. Codes run
    // from prefix + 100000, so "C1001" is the start of C100100 to C100199.
    for (const QString &typed : {QStringLiteral("f"), QStringLiteral("fs"), QStringLiteral("fsj"), QStringLiteral("fsjr"),
                                 QStringLiteral("陶瓷"), prefix + QStringLiteral("1001"), QString()}) {
        // The worst wall-clock time over all strings is reported after the loop.
        const double ms = Bench::measure(9, [&] { popup->setFilterText(typed); });
        worst = std::max(worst, ms);
        Bench::Figure f = Bench::Figure::plain(QStringLiteral("%1 %2: keystroke \"%3\"").arg(n).arg(what, typed), ms, 30);
        f.note = QStringLiteral("%1 matches, %2 ms processor time")
                     .arg(popup->matches().size())
                     .arg(cpuMs([&] { popup->setFilterText(typed); }, 9), 0, 'f', 2);
        Bench::report(f);
    }
    Bench::report(Bench::Figure::plain(QStringLiteral("%1 %2: slowest keystroke").arg(n).arg(what), worst, 30));
    popup->dismiss();
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is used unless one is already set in the environment.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_lookup"));
    run(QStringLiteral("customers"), Bench::scaled(20000, 100), QStringLiteral("C"), false);
    run(QStringLiteral("products"), Bench::scaled(10000, 100), QStringLiteral("P"), true);
    return 0;
}
