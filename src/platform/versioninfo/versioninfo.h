#pragma once

#include <QString>
#include <QStringList>

// Version strings of a program file. Linux programs carry no version resource, so each of
// our programs embeds a block of its own: a marker followed by "Name=value" texts, each
// ended by a zero byte, and an empty text closing the block (see STELVARODNIK_VERSION_BLOCK).
class TGetVersionInfoFromFile
{
public:
    // Writing the file name loads the values; a missing file leaves the name empty.
    void setFileName(const QString& fileName);
    QString fileName() const { return m_fileName; }
    QString VersionStringOlvas(const QString& name) const;

    QStringList VersionStrings;
    QStringList VersionCategories;

    static QByteArray marker();

private:
    void VersionInfoBetoltes();
    QString m_fileName;
};

#define STELVARODNIK_VERSION_MARKER "\x01STELVARODNIK-VERSIONINFO\x01"

// Embeds the version block in a program; the names come in the order a reader expects.
#define STELVARODNIK_VERSION_BLOCK(description, internalName, originalFilename)                                        \
    extern "C" __attribute__((used)) const char stelvarodnik_version_block[] =                                         \
        STELVARODNIK_VERSION_MARKER "CompanyName=KALVORINTA\0"                                                         \
                                    "FileDescription=" description "\0"                                                \
                                    "FileVersion=" STELVARODNIK_VERSION "\0"                                           \
                                    "InternalName=" internalName "\0"                                                  \
                                    "LegalCopyright=KALVORINTA\0"                                                      \
                                    "OriginalFilename=" originalFilename "\0"                                          \
                                    "ProductName=KALVORINTA Stelvarodnik\0"                                            \
                                    "ProductVersion=" STELVARODNIK_VERSION "\0";
