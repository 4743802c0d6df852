#include "filterfixture.h"

#include "modeldatabase.h"
#include "sqltestsupport.h"

namespace vyx::test {

// Makes: Alpha has models with and without AFS, Beta none with AFS, Delta
// only with AFS; Cargo is no passenger car; Zero and Neg have ids 0 and -1;
// Empty has no model. Series of Alpha in an order that the list must change.
// The models of Alpha's series "12" (id 10), fuel "B", carry the cases of
// the optional lists: an empty name (3), engine code (4), kW (5), ccm (6),
// a NULL engine code (7), and production periods open at either end. The
// series "Many" (id 60, fuel "D") has 300 models, more than a list fetches at
// once. The columns allow NULL, which the delivered file never holds, to show
// that it never matches.
bool openFilterFixture(const QString &file)
{
    const bool written = execOnFile(file,
                                    {"CREATE TABLE make (id INTEGER PRIMARY KEY, name TEXT, type TEXT)",
                                     "CREATE TABLE series (id INTEGER PRIMARY KEY, id_make INTEGER, "
                                     "name TEXT)",
                                     "CREATE TABLE model (id INTEGER PRIMARY KEY, id_make INTEGER, "
                                     "id_series INTEGER, type TEXT, name TEXT, "
                                     "engine_code TEXT, fuel_type TEXT, kw INTEGER, ccm INTEGER, "
                                     "year_from TEXT, year_to TEXT, hasAFS "
                                     "INTEGER)",
                                     "INSERT INTO make VALUES (1, 'Alpha', 'A'), (2, 'Beta', 'A'), (3, "
                                     "'Cargo', 'N'), (0, 'Zero', 'A'), "
                                     "(-1, 'Neg', 'A'), (4, 'Delta', 'A'), (5, 'Empty', 'A')",
                                     "INSERT INTO series VALUES (10, 1, '12'), (11, 1, '3'), (12, 1, "
                                     "'Golf'), (13, 1, 'astra'), "
                                     "(14, 1, '0'), (20, 2, 'X'), (30, 3, 'T'), (40, 4, 'D1'), (50, 0, "
                                     "'Z'), (51, -1, 'N'), (60, 1, 'Many')",
                                     "INSERT INTO model VALUES "
                                     "(1, 1, 10, '5', 'Sport', 'AAA', 'B', 100, 1600, '2005-03-01', "
                                     "'0000-00-00', 0), "
                                     "(2, 1, 10, '12', 'Comfort', 'BBB', 'B', 120, 2000, '1998-01-01', "
                                     "'2012-05-01', 1), "
                                     "(3, 1, 10, 'Kombi', '', 'CCC', 'B', 90, 0, '0000-00-00', "
                                     "'0000-00-00', 0), "
                                     "(4, 1, 10, 'Van', 'Sport', '', 'B', 80, 1400, '0000-00-00', "
                                     "'2012-01-01', 0), "
                                     "(5, 1, 10, 'a-type', 'Sport', 'DDD', 'B', '', 1800, "
                                     "'2001-01-01', '2002-01-01', 0), "
                                     "(6, 1, 10, 'Bus', 'Comfort', 'EEE', 'B', 70, '', '2001-01-01', "
                                     "'2003-01-01', 0), "
                                     "(7, 1, 10, 'Null', 'Sport', NULL, 'B', 60, 1200, '2001-01-01', "
                                     "'2003-01-01', 0), "
                                     "(8, 1, 10, 'Elec', 'Sport', 'FFF', 'E', 150, 0, '2019-01-01', "
                                     "'0000-00-00', 1), "
                                     "(9, 1, 11, 'D1', 'Sport', 'GGG', 'D', 85, 1900, '2001-01-01', "
                                     "'2003-01-01', 0), "
                                     "(10, 1, 12, 'L1', 'Sport', 'HHH', 'b', 85, 1900, '2001-01-01', "
                                     "'2003-01-01', 0), "
                                     "(11, 1, 13, 'X1', 'Sport', 'III', 'X', 85, 1900, '2001-01-01', "
                                     "'2003-01-01', 0), "
                                     "(12, 1, 11, 'B3', 'Sport', 'JJJ', 'B', 85, 1900, '2001-01-01', "
                                     "'2003-01-01', 0), "
                                     "(13, 1, 12, 'B4', 'Sport', 'KKK', 'B', 85, 1900, '2001-01-01', "
                                     "'2003-01-01', 0), "
                                     "(14, 1, 13, 'B5', 'Sport', 'LLL', 'B', 85, 1900, '2001-01-01', "
                                     "'2003-01-01', 0), "
                                     "(15, 1, 14, 'B6', 'Sport', 'MMM', 'B', 85, 1900, '2001-01-01', "
                                     "'2003-01-01', 0), "
                                     "(20, 2, 20, 'H1', 'Sport', 'NNN', 'H', 85, 1900, '2001-01-01', "
                                     "'2003-01-01', 0), "
                                     "(21, 2, 20, 'G1', 'Sport', 'OOO', 'G', 85, 1900, '2001-01-01', "
                                     "'2003-01-01', 0), "
                                     "(30, 3, 30, 'T1', 'Sport', 'PPP', 'D', 85, 1900, '2001-01-01', "
                                     "'2003-01-01', 0), "
                                     "(40, 4, 40, 'AF', 'Sport', 'QQQ', 'B', 85, 1900, '2001-01-01', "
                                     "'2003-01-01', 1), "
                                     "(50, 0, 50, 'Z1', 'Sport', 'RRR', 'B', 85, 1900, '2001-01-01', "
                                     "'2003-01-01', 0), "
                                     "(51, -1, 51, 'N1', 'Sport', 'SSS', 'B', 85, 1900, '2001-01-01', "
                                     "'2003-01-01', 0)",
                                     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                                     "WHERE i < 299) INSERT INTO model "
                                     "SELECT 100 + i, 1, 60, 'M' || i, 'Many', printf('E%03d', i), "
                                     "'D', 50 + i, 1000, '2001-01-01', "
                                     "'2003-01-01', 0 FROM n"});
    return written && ModelDatabase().open(file);
}

} // namespace vyx::test
