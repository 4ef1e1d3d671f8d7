/*
 * Redirects the settings paths by overwriting two environment variables, after the member
 * initialisers have saved what they held.
 */
#include "tempsettings.h"

TempSettings::TempSettings()
    : m_oldMachine(qgetenv("STELVARODNIK_MACHINE_INI"))
    , m_oldUser(qgetenv("STELVARODNIK_USER_INI"))
    , m_hadMachine(qEnvironmentVariableIsSet("STELVARODNIK_MACHINE_INI"))
    , m_hadUser(qEnvironmentVariableIsSet("STELVARODNIK_USER_INI"))
{
    // Sets the path without creating the machine folder or the file in it.
    qputenv("STELVARODNIK_MACHINE_INI", machineIni().toLocal8Bit());
    qputenv("STELVARODNIK_USER_INI", userIni().toLocal8Bit());
}

TempSettings::~TempSettings()
{
    // An unset variable and an empty one both read as an empty array, so the flag decides between
    // restoring and unsetting.
    if (m_hadMachine) {
        qputenv("STELVARODNIK_MACHINE_INI", m_oldMachine);
    } else {
        qunsetenv("STELVARODNIK_MACHINE_INI");
    }
    if (m_hadUser) {
        qputenv("STELVARODNIK_USER_INI", m_oldUser);
    } else {
        qunsetenv("STELVARODNIK_USER_INI");
    }
}

QString TempSettings::machineIni() const
{
    return m_dir.path() + QStringLiteral("/machine/Stelvarodnik.ini");
}

QString TempSettings::userIni() const
{
    return m_dir.path() + QStringLiteral("/user/Stelvarodnik.ini");
}
