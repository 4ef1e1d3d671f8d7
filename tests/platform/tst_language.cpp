/*
 * Checks that platform::setHungarian switches Qt's standard button and dialog texts and the
 * default QLocale to Hungarian. English is set and checked first, so the later texts show the
 * effect of the call and not the machine's own language.
 */
#include "widgets/language.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The standard dialogs as a user on an English system meets them.
class TestLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void standardDialogsSpeakHungarian();
};

void TestLanguage::standardDialogsSpeakHungarian()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QDialogButtonBox english(QDialogButtonBox::Cancel);
    QCOMPARE(english.button(QDialogButtonBox::Cancel)->text(), u"Cancel"_s);

    QVERIFY(platform::setHungarian());
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), u"Mégse"_s);
    QCOMPARE(box.button(QDialogButtonBox::Save)->text(), u"Mentés"_s);
    QFileDialog files;
    // A native dialog would bring the system's labels instead of Qt's translated ones.
    files.setOption(QFileDialog::DontUseNativeDialog);
    QCOMPARE(files.labelText(QFileDialog::Reject), u"Mégse"_s);
    QCOMPARE(QLocale().toString(1234.5, 'f', 1), u"1\u00a0234,5"_s);
    // Blanks are removed so that the check does not depend on the spacing in the locale data.
    QCOMPARE(QLocale().dateFormat(QLocale::ShortFormat).remove(u' '), u"yyyy.MM.dd."_s);
}

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
