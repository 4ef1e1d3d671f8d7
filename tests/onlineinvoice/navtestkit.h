#pragma once

// What the client tests share: a taxpost stand-in that hands each request to the service
// stand-in and writes taxpost's answer file, and a client set up with the stand-in's
// technical user in its company settings.
#include "navcrypto.h"
#include "navsecrets.h"
#include "navservicestandin.h"
#include "navunit.h"
#include "process/process.h"
#include "settings/settings.h"
#include "tempsettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class StandInRunner final : public platform::ProcessRunner
{
public:
    explicit StandInRunner(NavServiceStandIn& service)
        : m_service(service)
    {}
    platform::ProcessResult run(const QString&, const QStringList& arguments, std::chrono::milliseconds) override
    {
        platform::ProcessResult r;
        r.outcome = platform::ProcessResult::Outcome::Finished;
        r.exitCode = 0;
        ++runs;
        if (beforeAnswer) {
            beforeAnswer();
        }
        const QString file = arguments.value(1).mid(5);
        QFile request(file);
        if (noAnswer || !request.open(QIODevice::ReadOnly)) {
            return r;
        }
        const StandInAnswer answer = m_service.handle(arguments.value(2).mid(4), request.readAll());
        QFile out(file.left(file.size() - 4) + QStringLiteral("-ok.xml"));
        out.open(QIODevice::WriteOnly);
        out.write(taxpostAnswerFile(answer));
        return r;
    }

    bool noAnswer = false; // as when the service cannot be reached
    int runs = 0;
    std::function<void()> beforeAnswer;

private:
    NavServiceStandIn& m_service;
};

// A client whose company settings hold the stand-in's technical user (or none).
class ConnectedUnit
{
public:
    // ownSettings off: a window fixture has made the temporary settings already.
    explicit ConnectedUnit(bool ownSettings = true)
        : settings(ownSettings ? std::make_unique<TempSettings>() : nullptr)
        , xmlDir(std::make_unique<QTemporaryDir>())
        , runner(service)
    {
        platform::Settings::write(true, QStringLiteral("NAVONLINESZAMLA"), QStringLiteral("XML helye"), xmlDir->path());
        platform::Settings::write(
            false, QStringLiteral("NAVONLINESZAMLA"), QStringLiteral("API host"), QStringLiteral("127.0.0.1:9"));
        platform::setProcessRunner(&runner);
        unit.setProgramVersion(QStringLiteral("2.6.0.2650"));
        unit.setTaxpostProgram(QCoreApplication::applicationFilePath());
        unit.setCompanySettingsReader(
            [this](const QString& key, const QString& def) { return values.contains(key) ? values.value(key) : def; });
        connect();
    }
    ~ConnectedUnit() { platform::setProcessRunner(nullptr); }

    void connect(const NavAccount& a = NavAccount())
    {
        values[QStringLiteral("NAVONLINE-USER")] = onlineinvoice::encodeNavLogin(a.login);
        values[QStringLiteral("NAVONLINE-PASSWORD")] = onlineinvoice::protectNavSecret(a.password);
        values[QStringLiteral("NAVONLINE-XMLALAIRO")] = onlineinvoice::protectNavSecret(a.signingKey);
        values[QStringLiteral("NAVONLINE-XMLCSERE")] = onlineinvoice::protectNavSecret(a.exchangeKey);
        values[QStringLiteral("CEG_ADOSZAM")] = a.taxNumber + QStringLiteral("-2-42");
    }
    void disconnect() { values.remove(QStringLiteral("NAVONLINE-USER")); }

    std::unique_ptr<TempSettings> settings;
    std::unique_ptr<QTemporaryDir> xmlDir;
    NavServiceStandIn service;
    StandInRunner runner;
    TNavUnit unit;
    QMap<QString, QString> values;
};
