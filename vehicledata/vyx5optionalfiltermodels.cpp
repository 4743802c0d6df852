/*
 * Fills the four optional filter lists from the same table with four parallel statements. They
 * share the conditions for make, AFS choice, fuel type and series, and each adds the three
 * optional filters other than its own. The update functions bind exactly the names their statement
 * contains and run it through runInto, which logs a failure. No list reads another's rows; they
 * narrow each other only through the values the caller passes.
 */
#include "vyx5optionalfiltermodels.h"

#include "sqlmodelrun.h"

#include <QSqlQuery>

namespace {

// The conditions every optional list shares: make, AFS choice, fuel and series.
#define VYX_CHAIN_CONDITIONS                                                                                           \
    "id_make = :makeId AND hasAFS= Case When :hasAFS < 0 Then hasAFS Else "                                            \
    ":hasAFS End AND fuel_type = :fuelType AND "                                                                       \
    "id_series = :seriesId AND "

// An open filter compares the column with itself: :ccm -1 gives ccm = ccm, a null :shortName gives
// name = name. Engine code, kw and ccm must all be non-empty, so a model without a ccm adds
// nothing to this list, although the vehicle list, which demands only a kw, can still show it.
// Null columns drop out as well, since SQL comparisons with null are not true.
const char kEngineCodeSql[] = "SELECT DISTINCT engine_code FROM model WHERE " VYX_CHAIN_CONDITIONS
                              "engine_code <> '' AND kw = Case When :kw < 0 Then kw Else :kw End AND kw "
                              "<> '' AND "
                              "ccm = Case When :ccm < 0 Then ccm Else :ccm End AND ccm <> '' AND name = "
                              "Coalesce(:shortName, name) ORDER BY engine_code ASC ";
// Has no :kw, only the test for a non-empty value. With ccm 1998 and the other two filters open,
// it gives each power found among the 1998 ccm models of the series once.
const char kKwSql[] = "SELECT DISTINCT kw FROM model WHERE " VYX_CHAIN_CONDITIONS
                      "engine_code = Coalesce(:engineCode, engine_code) AND engine_code <> '' "
                      "AND kw <> '' AND ccm = "
                      "Case When :ccm < 0 Then ccm Else :ccm End AND ccm <> '' AND name = "
                      "Coalesce(:shortName, name) "
                      "ORDER BY kw ASC ";
// The mirror image of the kw statement: :kw narrows the list, while ccm itself is only required to
// be non-empty.
const char kCcmSql[] = "SELECT DISTINCT ccm FROM model WHERE " VYX_CHAIN_CONDITIONS
                       "engine_code = Coalesce(:engineCode, engine_code) AND engine_code <> '' "
                       "AND kw = Case When :kw "
                       "< 0 Then kw Else :kw End AND kw <> '' AND ccm <> '' AND name = "
                       "Coalesce(:shortName, name) "
                       "ORDER BY ccm ASC ";
// The one statement here that demands a non-empty name; the other three accept models without a
// name as long as no short name is chosen.
const char kShortNameSql[] = "SELECT DISTINCT name FROM model WHERE " VYX_CHAIN_CONDITIONS
                             "engine_code = Coalesce(:engineCode, engine_code) AND engine_code <> '' "
                             "AND kw = Case "
                             "When :kw < 0 Then kw Else :kw End AND kw <> '' AND ccm = Case When :ccm < "
                             "0 Then ccm "
                             "Else :ccm End AND ccm <> '' AND name <> '' ORDER BY name ASC ";

#undef VYX_CHAIN_CONDITIONS

} // namespace

Vyx5EngineCodeModel::Vyx5EngineCodeModel(QSqlDatabase db, QObject *parent)
    : Vyx5SqlQueryModel(parent)
    , m_statement(db, kEngineCodeSql, Q_FUNC_INFO)
{
    vyx::filter::refreshRowAfterInserts(this);
}

// There is no engine code parameter because the statement has no such placeholder. Fuel type and
// series have no "any" value here: both are compared directly, so a null fuel type gives no rows
// from the database.
void Vyx5EngineCodeModel::update(int makeId, int hasAFS, QVariant fuelType, int seriesId, int kw, int ccm,
                                 QVariant shortName)
{
    QSqlQuery query = m_statement.bound({{":makeId", makeId},
                                         {":hasAFS", hasAFS},
                                         {":fuelType", fuelType},
                                         {":seriesId", seriesId},
                                         {":kw", kw},
                                         {":ccm", ccm},
                                         {":shortName", shortName}});
    vyx::sql::runInto(*this, query, Q_FUNC_INFO);
}

Vyx5KwModel::Vyx5KwModel(QSqlDatabase db, QObject *parent)
    : Vyx5SqlQueryModel(parent)
    , m_statement(db, kKwSql, Q_FUNC_INFO)
{
    vyx::filter::refreshRowAfterInserts(this);
}

// The number after engineCode is the ccm, since the power is what this list offers.
void Vyx5KwModel::update(int makeId, int hasAFS, QVariant fuelType, int seriesId, QVariant engineCode, int ccm,
                         QVariant shortName)
{
    QSqlQuery query = m_statement.bound({{":makeId", makeId},
                                         {":hasAFS", hasAFS},
                                         {":fuelType", fuelType},
                                         {":seriesId", seriesId},
                                         {":engineCode", engineCode},
                                         {":ccm", ccm},
                                         {":shortName", shortName}});
    vyx::sql::runInto(*this, query, Q_FUNC_INFO);
}

Vyx5CcmModel::Vyx5CcmModel(QSqlDatabase db, QObject *parent)
    : Vyx5SqlQueryModel(parent)
    , m_statement(db, kCcmSql, Q_FUNC_INFO)
{
    vyx::filter::refreshRowAfterInserts(this);
}

// Takes kw in the position where Vyx5KwModel::update takes ccm. The parameter types are identical,
// so the compiler does not notice a mix-up; it would only show as wrong or missing rows.
void Vyx5CcmModel::update(int makeId, int hasAFS, QVariant fuelType, int seriesId, QVariant engineCode, int kw,
                          QVariant shortName)
{
    QSqlQuery query = m_statement.bound({{":makeId", makeId},
                                         {":hasAFS", hasAFS},
                                         {":fuelType", fuelType},
                                         {":seriesId", seriesId},
                                         {":engineCode", engineCode},
                                         {":kw", kw},
                                         {":shortName", shortName}});
    vyx::sql::runInto(*this, query, Q_FUNC_INFO);
}

Vyx5ShortNameModel::Vyx5ShortNameModel(QSqlDatabase db, QObject *parent)
    : Vyx5SqlQueryModel(parent)
    , m_statement(db, kShortNameSql, Q_FUNC_INFO)
{
    vyx::filter::refreshRowAfterInserts(this);
}

// Here kw and ccm are both passed, in that order, as two plain ints that can be swapped unnoticed.
// The short name is left out, so the list still offers every name that fits the other filters
// after one is picked.
void Vyx5ShortNameModel::update(int makeId, int hasAFS, QVariant fuelType, int seriesId, QVariant engineCode, int kw,
                                int ccm)
{
    QSqlQuery query = m_statement.bound({{":makeId", makeId},
                                         {":hasAFS", hasAFS},
                                         {":fuelType", fuelType},
                                         {":seriesId", seriesId},
                                         {":engineCode", engineCode},
                                         {":kw", kw},
                                         {":ccm", ccm}});
    vyx::sql::runInto(*this, query, Q_FUNC_INFO);
}
