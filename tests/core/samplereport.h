/*
 * Fills an in-memory table, shows its single column through one detail text and returns the
 * finished report by value; zero rows leave the table empty.
 */
#pragma once

// A small report for the print windows' tests: numbered rows, "Oldal: p/n" in the footer,
// and counters of its before/after hooks.

#include "report/report.h"

#include <memory>

inline report::Report sampleReport(int rows, std::shared_ptr<int> before = {}, std::shared_ptr<int> after = {})
{
    using namespace report;
    auto src = std::make_shared<TableSource>();
    for (int i = 1; i <= rows; ++i) {
        src->append({QStringLiteral("sor %1").arg(i)});
    }
    Report r;
    r.documentName = QStringLiteral("Próba lista");
    Section s;
    s.source = src;
    QFont f(QStringLiteral("Palatino Linotype"));
    f.setPointSizeF(10);
    Text t;
    t.rect = QRectF(0, 0, 120, 6);
    t.text = Text::field(0);
    t.font = f;
    s.detail.heightMm = 8;
    s.detail.texts.push_back(t);
    // Copying keeps the detail text's rectangle and font; only the content changes.
    Text footer = t;
    footer.text = Text::fixed(QStringLiteral("Oldal: ") + pageNumberMarker() + u'/' + pageCountMarker());
    s.pageFooter.heightMm = 8;
    s.pageFooter.texts.push_back(footer);
    r.sections.push_back(s);
    if (before) {
        // The hook holds its own share of the counter, so the number stays valid as long as the
        // report does. Without a counter no hook is set.
        r.beforePrint = [before] { ++*before; };
    }
    if (after) {
        r.afterPrint = [after] { ++*after; };
    }
    return r;
}
