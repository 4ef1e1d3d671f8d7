#pragma once

#include "report/document.h"

#include <QString>

#include <vector>

// The painting limit of a print: the same pages' texts, rules and shades, collected from
// the laid-out document beforehand, drawn by a plain QPdfWriter loop with no layout.
namespace bench {

struct PrintedPages
{
    std::vector<report::PageContent> pages;
};
PrintedPages collectPages(const report::Document& document);
// The time the plain loop takes to write the pages to file.
qint64 paintingLimitMs(const PrintedPages& pages, const QString& file);

} // namespace bench
