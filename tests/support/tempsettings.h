#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points the machine-wide and per-user settings files at a temporary folder for its
// scope and restores the previous paths afterwards.
class TempSettings
{
public:
    TempSettings();
    ~TempSettings();
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    QString folder() const { return m_dir.path(); }
    QString machineIni() const;
    QString userIni() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldMachine;
    QByteArray m_oldUser;
    bool m_hadMachine;
    bool m_hadUser;
};
