/*
 * Clicks a button whose handler throws and checks that one message carries the exception's text
 * and that the button is still visible afterwards; main builds a TAlkalmazas by hand, since the
 * exception is meant to end up in that class and not in a plain QApplication.
 */
#include "alkalmazas.h"
#include "db/db.h"
#include "scriptedmessages.h"

#include <QPushButton>
#include <QTest>

// An error thrown out of a window's handler reaches the application-wide handler and the
// program goes on.
class TestAlkalmazas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void errorOutOfAHandlerIsShown();
};

void TestAlkalmazas::errorOutOfAHandlerIsShown()
{
    ScriptedMessages msgs;
    QPushButton button;
    connect(&button, &QPushButton::clicked, [] { throw std::runtime_error("A gomb eltört"); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown().first().caption, QStringLiteral("Hibaüzenet"));
    QCOMPARE(msgs.shown().first().text, QStringLiteral("A gomb eltört"));
    QVERIFY(button.isVisible());
}

int main(int argc, char* argv[])
{
    TAlkalmazas app(argc, argv);
    TestAlkalmazas t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_alkalmazas.moc"
