/*
 * Tests windows and helpers that the program shares: the splash, the progress window, the picture
 * store and the help topics. The progress window and the picture store are reached through static
 * accessors, so their state outlasts a single test function, while the help functions work from
 * the session set by setSession.
 */
#include "keptar.h"
#include "scriptedmessages.h"
#include "session.h"
#include "statuswindow.h"
#include "sugo.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

class TestSharedWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splashShowsItsSteps();
    void progressWindowResetsItsTextOnEveryShow();
    void pictureStoreHasEveryNamedPicture();
    void helpTopicWithoutPageSaysSo();
};

void TestSharedWindows::splashShowsItsSteps()
{
    StatusWindow splash(StatusWindow::Look::Splash);
    splash.show();
    QCOMPARE(splash.size(), QSize(337, 290));
    splash.setText(QStringLiteral("Kapcsolódás a kiszolgálóhoz"));
    QCOMPARE(splash.findChild<QLabel*>(QStringLiteral("UzenetLabel"))->text(),
             QStringLiteral("Kapcsolódás a kiszolgálóhoz"));
    QVERIFY(!splash.findChild<QLabel*>(QStringLiteral("LogoImg"))->pixmap().isNull());
}

void TestSharedWindows::progressWindowResetsItsTextOnEveryShow()
{
    StatusWindow& f = StatusWindow::progress();
    auto* ProgressBar1 = f.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    QVERIFY(ProgressBar1);
    f.start();
    QCOMPARE(f.text(), QStringLiteral("Kis türelmét kérem..."));
    f.setText(QStringLiteral("Indexek karbantartása"));
    // Shown on purpose, so that finish() has a visible bar to hide and the second start() has a
    // changed state to reset.
    ProgressBar1->show();
    f.finish();
    QVERIFY(ProgressBar1->isHidden());
    f.start();
    QCOMPARE(f.text(), QStringLiteral("Kis türelmét kérem..."));
    QVERIFY(ProgressBar1->isHidden());
    f.finish();
}

void TestSharedWindows::pictureStoreHasEveryNamedPicture()
{
    const QStringList names = TKepTarForm::names();
    QCOMPARE(names.size(), 89);
    // A set drops duplicates, so an equal size proves that the names differ from one another.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 89);
    for (const QString& n : names) {
        QVERIFY2(!TKepTarForm::instance().pixmap(n, 32).isNull(), qPrintable(n));
    }
    QVERIFY(!TKepTarForm::instance().contains(QStringLiteral("NincsIlyen")));
}

void TestSharedWindows::helpTopicWithoutPageSaysSo()
{
    QTemporaryDir dir;
    Session s;
    s.ProgramUtvonal = dir.path();
    setSession(&s);
    // The part from # on is cut off, and the path is built even though the folder is empty.
    QCOMPARE(HelpTopicPath(QStringLiteral("altalanos_kezeles.htm#szűrés")),
             dir.path() + QStringLiteral("/help/altalanos_kezeles.htm"));
    ScriptedMessages msgs;
    ShowHelpTopic(QStringLiteral("fokepernyo.htm"));
    QCOMPARE(msgs.texts(), QStringList{"A súgó nem található (fokepernyo.htm)!"});
    // The session is a local object, so the shared pointer to it is cleared before it goes out of
    // scope.
    setSession(nullptr);
}

QTEST_MAIN(TestSharedWindows)
#include "tst_sharedwindows.moc"
