/*
 * Declares the constant seed rows as plain structures of integers and UTF-16 pointers, each array
 * read by index up to its matching count.
 */
#pragma once

#include <climits>
#include <iterator>

// The seed tables as the program carries them; returnlines turns them into rows.
namespace schema {

constexpr int noValue = INT_MIN; // a NULL integer cell

struct AbevSeedRow
{
    int id;
    const char16_t* bevallsor; // nullptr = NULL
    const char16_t* megnevezes;
    const char16_t* valaszthato;
    const char16_t* alsorok;
    const char16_t* afakulcsok;
    const char16_t* parancs1;
    const char16_t* fordafalevon;
    int impidnetto;
    int impidafa;
};

// One changed cell of a 2014 row: id is the 2014 id, already 1000 above the 2013 one, and column
// selects MEGNEVEZES or ALSOROK.
struct AbevSeedPatch
{
    int id;
    const char16_t* column;
    const char16_t* value;
};

struct JogcimSeedRow
{
    int id;
    const char16_t* gyorskod;
    const char16_t* megnevezes;
    const char16_t* bvagyk;
    int oszlopid;
    int afakod;
};

struct JogcimBevallasSeedRow
{
    int jogcimkod;
    const char16_t* verzio;
    int abevsorid;
    int abevsoridextra;
};

// The bounds are left open here, so a reader cannot take an array's size and needs the count
// beside it.
extern const AbevSeedRow abevafa2013[];
extern const int abevafa2013Count;
extern const AbevSeedPatch abevafa2014Patches[];
extern const int abevafa2014PatchCount;
extern const JogcimSeedRow jogcimek[];
extern const int jogcimekCount;
extern const JogcimBevallasSeedRow jogcimekBevallas[];
extern const int jogcimekBevallasCount;

} // namespace schema
