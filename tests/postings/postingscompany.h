#pragma once

// The company database that a postings test works in: a database of its own, checked and
// seeded at the program's build, with the upgrade's routines of the higher libraries
// registered first.

#include "afacase.h"
#include "companyfixture.h"
#include "hooks.h"
#include "scriptedmessages.h"
#include "szamlakiegyenlites.h"
#include "testdatabase.h"

#include <QSqlDatabase>

#include <memory>

inline bool openPostingsCompany(std::unique_ptr<TestDatabase>& company, QSqlDatabase& db)
{
    core::setSzamlaKiegyenlitesFrissites(&postings::SzamlaKiegyenlitesFrissites);
    core::setGetAfaCaseReasonID(&onlineinvoice::GetAfaCaseReasonID);
    company = std::make_unique<TestDatabase>();
    db = company->connect(QStringLiteral("c"));
    ScriptedMessages msgs;
    return companyfixture::check(db, false);
}
