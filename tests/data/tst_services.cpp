// Services that need no database: capitals, pinyin initials, message boxes, grid cell checks.
#include "Capitals.h"
#include "CellChecks.h"
#include "MsgBox.h"
#include "MsgBoxSpy.h"
#include "Pinyin.h"

#include <QTest>
#include <cmath>
#include <limits>

class TestServices : public QObject
{
    Q_OBJECT
private slots:
    void capitals_data();
    void capitals();
    void capitalsYuan_data();
    void capitalsYuan();
    void capitalsRejectsWhatIsNoNumber();
    void pinyin_data();
    void pinyin();
    void pinyinOfGbkBytes();
    void msgBoxKindsAndCaptions();
    void cellChecks_data();
    void cellChecks();
};

// The capital form writes a digit for every place from the highest down to the fen, 零 for each
// zero place instead of collapsing them, and ends with 整.
void TestServices::capitals_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("example") << 1234.56 << QStringLiteral("壹仟贰佰叁拾肆元伍角陆分整");
    // 100 keeps 零 for tens, units, jiao and fen.
    QTest::newRow("zeros kept") << 100.0 << QStringLiteral("壹佰零拾零元零角零分整");
    // Below one yuan no yuan place is written; the text starts at the jiao.
    QTest::newRow("below a yuan") << 0.5 << QStringLiteral("伍角零分整");
    // Zero shrinks to the fen place alone.
    QTest::newRow("zero") << 0.0 << QStringLiteral("零分整");
    // 12.5 fen rounds half to even: 2 is even, so it stays 12 fen.
    QTest::newRow("half to even") << 0.125 << QStringLiteral("壹角贰分整");
    // 13.5 fen rounds half to even, up to 14.
    QTest::newRow("half to even up") << 0.135 << QStringLiteral("壹角肆分整");
    QTest::newRow("largest of 11 places") << 999999999.99 << QStringLiteral("玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分整");
    // Past 亿 the places repeat: 1e9 is 壹拾 of 亿, then eight zero places down to 元.
    QTest::newRow("a billion") << 1000000000.0 << QStringLiteral("壹拾零亿零仟零佰零拾零万零仟零佰零拾零元零角零分整");
    // 1e12 is 壹万 of 亿, the units running on below 亿 as before.
    QTest::newRow("a trillion") << 1e12 << QStringLiteral("壹万零仟零佰零拾零亿零仟零佰零拾零万零仟零佰零拾零元零角零分整");
    // A negative amount gets 负 before the digits of its absolute value.
    QTest::newRow("negative") << -1234.56 << QStringLiteral("负壹仟贰佰叁拾肆元伍角陆分整");
    // -0.001 rounds to zero fen, and zero carries no 负.
    QTest::newRow("negative rounding to zero") << -0.001 << QStringLiteral("零分整");
}

void TestServices::capitals()
{
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(AmountInCapitals(amount), expected);
}

// The yuan form keeps only the whole yuan, with no 元, jiao, fen or 整.
void TestServices::capitalsYuan_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("example") << 1234.56 << QStringLiteral("壹仟贰佰叁拾肆");
    // 0.56 gives 零, so the fraction is dropped rather than rounded up to one yuan.
    QTest::newRow("below a yuan") << 0.56 << QStringLiteral("零");
    QTest::newRow("zero") << 0.0 << QStringLiteral("零");
    // The units place is written as 零 here too, after the 负.
    QTest::newRow("negative") << -20.0 << QStringLiteral("负贰拾零");
}

void TestServices::capitalsYuan()
{
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(AmountInCapitalsYuan(amount), expected);
}

void TestServices::capitalsRejectsWhatIsNoNumber()
{
    // NaN and both infinities throw; 1e300 throws as well, while 1e12 above succeeds, so the size
    // limit lies between them.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AmountInCapitals(std::nan("")));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AmountInCapitals(std::numeric_limits<double>::infinity()));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AmountInCapitals(-std::numeric_limits<double>::infinity()));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AmountInCapitals(1e300));
    // The yuan form refuses NaN the same way.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AmountInCapitalsYuan(std::nan("")));
}

void TestServices::pinyin_data()
{
    // firstLevel: the initials earlier releases stored, which tell a code taken from the name.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("firstLevel");
    QTest::newRow("name") << QStringLiteral("张三") << QStringLiteral("zs") << QStringLiteral("zs");
    // The blank becomes *, the letter is lower-cased and the digit kept.
    QTest::newRow("letters, digit, blank") << QStringLiteral("A1 张") << QStringLiteral("a1*z") << QStringLiteral("a1*z");
    // Brackets of either width are dropped entirely, unlike other punctuation, which becomes *.
    QTest::newRow("full-width brackets") << QStringLiteral("（李）") << QStringLiteral("l") << QStringLiteral("l");
    QTest::newRow("half-width brackets") << QStringLiteral("(李)") << QStringLiteral("l") << QStringLiteral("l");
    QTest::newRow("plain letters") << QStringLiteral("xyz") << QStringLiteral("xyz") << QStringLiteral("xyz");
    // Full-width letters and digits count as their ASCII forms.
    QTest::newRow("full-width letters and digits") << QStringLiteral("ＡＢ１２ｃ") << QStringLiteral("ab12c")
                                                   << QStringLiteral("ab12c");
    // The full-width comma becomes *, like the blank above.
    QTest::newRow("punctuation") << QStringLiteral("陶，瓷") << QStringLiteral("t*c") << QStringLiteral("t*c");
    // A second-level character gets its letter from the full table, but the first-level form
    // writes * for it.
    QTest::newRow("second-level character") << QStringLiteral("亍") << QStringLiteral("c") << QStringLiteral("*");
    QTest::newRow("second-level in a product name") << QStringLiteral("翡翠古铜地脚线") << QStringLiteral("fcgtdjx")
                                                    << QStringLiteral("*cgtdjx");
    QTest::newRow("second-level in a shop name") << QStringLiteral("鑫盛建材") << QStringLiteral("xsjc")
                                                 << QStringLiteral("*sjc");
    // A character from the GBK extension area counts as second level in the same way.
    QTest::newRow("GBK extension character") << QStringLiteral("丂王") << QStringLiteral("kw") << QStringLiteral("*w");
    // A character with no GBK form becomes * in both forms.
    QTest::newRow("no GBK form: emoji") << QStringLiteral("陶😀瓷") << QStringLiteral("t*c") << QStringLiteral("t*c");
    // This character has no GBK form yet still gets a letter from the full table; the first-level
    // form gives *.
    QTest::newRow("no GBK form: rare CJK") << QStringLiteral("𠀀") << QStringLiteral("h") << QStringLiteral("*");
    QTest::newRow("Han zero") << QStringLiteral("〇") << QStringLiteral("l") << QStringLiteral("*");
    // € is a single GBK byte above ASCII and becomes *; with 5 after it, the digit is kept, not
    // taken as a trail byte.
    QTest::newRow("one-byte GBK above ASCII") << QStringLiteral("€") << QStringLiteral("*") << QStringLiteral("*");
    QTest::newRow("one-byte GBK then digit") << QStringLiteral("€5") << QStringLiteral("*5") << QStringLiteral("*5");
    // Empty text gives empty initials.
    QTest::newRow("empty") << QString() << QString() << QString();
    QTest::newRow("company") << QStringLiteral("佛山市恒丰陶瓷有限公司") << QStringLiteral("fsshftcyxgs")
                             << QStringLiteral("fsshftcyxgs");
}

void TestServices::pinyin()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, firstLevel);
    QCOMPARE(PinyinInitials(text), expected);
    QCOMPARE(PinyinInitialsFirstLevel(text), firstLevel);
}

void TestServices::pinyinOfGbkBytes()
{
    // 张 is D5C5 in GBK: the text typed in UTF-8 gives the letters of its GBK bytes.
    QCOMPARE(PinyinInitialsGbk(QByteArray("\xD5\xC5\xC8\xFD")), QStringLiteral("zs"));
    QCOMPARE(PinyinInitialsGbk(QByteArray("\xD5")), QString()); // lone lead byte is dropped
    // A lone lead byte at the end is dropped while the letter before it stays.
    QCOMPARE(PinyinInitialsGbk(QByteArray("a\xD5")), QStringLiteral("a"));
    QCOMPARE(PinyinInitialsGbk(QByteArray("\x80" "5")), QStringLiteral("*5")); // the euro sign is one byte
    // No bytes give empty initials.
    QCOMPARE(PinyinInitialsGbk(QByteArray()), QString());
}

void TestServices::msgBoxKindsAndCaptions()
{
    // From here on the spy records each box and replies with the value set through answer().
    auto spy = MsgBoxSpy::install();
    // Kinds 5 and 0 return 0 and show nothing, as the empty message list proves.
    QCOMPARE(MsgBox(5, QStringLiteral("x")), 0);
    QCOMPARE(MsgBox(0, QStringLiteral("x")), 0);
    QVERIFY(spy->messages.isEmpty());

    // Kind 1 returns mrOk without any answer being set.
    QCOMPARE(MsgBox(1, QStringLiteral("保存成功")), int(mrOk));
    spy->answer(mrCancel);
    // answer() sets the reply to the next box, so the question returns mrCancel.
    QCOMPARE(MsgBox(3, QStringLiteral("确实要删除吗？")), int(mrCancel));
    spy->answer(mrNo);
    QCOMPARE(MsgBox(4, QStringLiteral("要保存吗？")), int(mrNo));
    // Three boxes were recorded; the two refused kinds added none.
    QCOMPARE(spy->messages.size(), 3);
    QCOMPARE(spy->messages.at(1).kind, 3);
    QCOMPARE(spy->messages.at(1).text, QStringLiteral("确实要删除吗？"));

    QCOMPARE(MsgBoxCaption(1), QStringLiteral("信息"));
    QCOMPARE(MsgBoxCaption(2), QStringLiteral("错误"));
    QCOMPARE(MsgBoxCaption(3), QStringLiteral("问题"));
    // Kinds 3 and 4 share one caption.
    QCOMPARE(MsgBoxCaption(4), QStringLiteral("问题"));
    // Clears the presenter so later tests in this process do not go through this spy.
    SetMsgBoxPresenter(nullptr);
}

// A typed cell either becomes the number the column stores or is refused with the text
// every grid shows.
void TestServices::cellChecks_data()
{
    // The typed value is passed by reference and replaced only when it is accepted.
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("negativeAllowed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QVariant>("stored");
    const QVariant none;
    // Surrounding blanks are trimmed and the text becomes a double.
    QTest::newRow("number") << QVariant(" 12.5 ") << false << true << "" << QVariant(12.5);
    QTest::newRow("negative allowed") << QVariant("-3") << false << true << "" << QVariant(-3.0);
    QTest::newRow("negative refused") << QVariant("-3") << false << false << "数量不能是负数！" << none;
    QTest::newRow("text") << QVariant("3箱") << false << true << "数量必须是数字！" << none;
    // A null QVariant is refused as not a number.
    QTest::newRow("empty") << QVariant() << false << true << "数量必须是数字！" << none;
    // "inf" is refused with the same text as a word, not as too large.
    QTest::newRow("not finite") << QVariant("inf") << false << true << "数量必须是数字！" << none;
    // 1e9 is refused while 999999999.99 below is accepted, so the limit lies between the two.
    QTest::newRow("too large") << QVariant("1e9") << false << true << "数量数值太大！" << none;
    QTest::newRow("just below the limit") << QVariant("999999999.99") << false << true << "" << QVariant(999999999.99);
    // A whole-number cell stores a qlonglong, not a double.
    QTest::newRow("whole") << QVariant("20") << true << true << "" << QVariant(qlonglong(20));
    QTest::newRow("whole with decimals") << QVariant("2.5") << true << true << "数量必须是整数！" << none;
    // wholeNumber is given 32767 as its maximum below, so 40000 is refused as too large.
    QTest::newRow("whole past the column") << QVariant("40000") << true << true << "数量数值太大！" << none;
}

void TestServices::cellChecks()
{
    QFETCH(QVariant, typed);
    QFETCH(bool, whole);
    QFETCH(bool, negativeAllowed);
    QFETCH(QString, refusal);
    QFETCH(QVariant, stored);
    const QString title = QStringLiteral("数量");
    QVariant value = typed;
    // The call returns an empty string when it accepts and the refusal text otherwise; title
    // supplies the 数量 each refusal starts with.
    QCOMPARE(whole ? CellChecks::wholeNumber(value, title, 32767) : CellChecks::number(value, title, negativeAllowed),
             refusal);
    // A refused value stays as typed, so the cell still shows what the operator wrote.
    QCOMPARE(value, refusal.isEmpty() ? stored : typed);
}

QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
