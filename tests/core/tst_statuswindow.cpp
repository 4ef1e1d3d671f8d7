/*
 * Tests progress reporting through the platform::Progress interface. One helper plays a long
 * operation against the real StatusWindow, whose bar must appear and vanish, and against
 * NullProgress, which has nothing to show but must keep the values.
 */
#include "messages/messages.h"
#include "statuswindow.h"
#include "windowfixture.h"

#include <QProgressBar>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A long operation as the windows write one: it reports through the interface only.
void reportSteps(platform::Progress& p, int steps)
{
    p.setText(u"Cégadatok mentése..."_s);
    p.setRange(0, steps);
    for (int i = 1; i <= steps; ++i) {
        // The last value equals the range's end, so 4 steps leave both value and maximum at 4.
        p.setValue(i);
    }
}

} // namespace

class TestStatusWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A new fixture per test keeps window state from carrying over.
    void init() { m_f = new WindowFixture; }
    void cleanup()
    {
        delete m_f;
        m_f = nullptr;
    }

    void progressWindowShowsTheBarOnceARangeIsGiven()
    {
        StatusWindow& w = StatusWindow::progress();
        w.start();
        auto* bar = w.findChild<QProgressBar*>();
        QVERIFY(bar);
        // The bar exists from the start but stays hidden.
        QVERIFY(!bar->isVisible());
        reportSteps(w, 4);
        QVERIFY(bar->isVisible());
        QCOMPARE(w.value(), 4);
        QCOMPARE(w.maximum(), 4);
        QCOMPARE(w.text(), u"Cégadatok mentése..."_s);
        w.finish();
        QVERIFY(!w.isVisible());
        QVERIFY(!bar->isVisible());
        // The next start shows no bar until it is asked for again.
        w.start();
        QVERIFY(!bar->isVisible());
        w.finish();
    }

    void nullProgressKeepsWhatItWasTold()
    {
        platform::NullProgress p;
        reportSteps(p, 3);
        QCOMPARE(p.value(), 3);
        QCOMPARE(p.maximum(), 3);
    }

private:
    WindowFixture* m_f = nullptr;
};

QTEST_MAIN(TestStatusWindow)
#include "tst_statuswindow.moc"
