/*
 * Runs one parameterised select over the vehicle models and loads its whole result in one go. The
 * constructor sets up the statement; each update binds the eight filters, executes the query,
 * hands it to the model and fetches to the end before the signal goes out. A failed run returns
 * before the model is touched.
 */
#include "vyx5carmodel.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// An unset optional filter compares the column with itself: :kw -1 gives kw = kw, a null
// :engineCode gives engine_code = engine_code. Make, series and fuel type are compared directly,
// so a null fuel type matches no row. Production from 2008-03-01 to 0000-00-00 shows as "08-".
// Types starting with a number sort first and by that number, "90 TD" (90) before "200" (200),
// then those that cast to 0, such as "GT".
const char kSql[] = "SELECT model.type as model_type, model.engine_code as "
                    "engine_code, model.fuel_type as fuel_type, model.kw "
                    "as kw, model.ccm as ccm, (CASE model.year_from WHEN "
                    "'0000-00-00' THEN '' ELSE substr(strftime('%Y', "
                    "model.year_from),3,2) end)  || '-' || (CASE model.year_to "
                    "when '0000-00-00' THEN '' ELSE "
                    "substr(strftime('%Y', model.year_to),3,2) end) AS year, "
                    "model.id as modelId, model.id_make as makeId, "
                    "model.id_series as seriesId, model.hasAFS FROM model "
                    "INNER JOIN series ON model.id_series=series.id AND "
                    "model.id_make=series.id_make WHERE series.id = :seriesId "
                    "AND model.hasAFS= Case When :hasAFS < 0 Then "
                    "hasAFS Else :hasAFS End AND model.id_make = :makeId AND "
                    "fuel_type = :fuelType AND model.engine_code = "
                    "Coalesce(:engineCode, model.engine_code) AND kw = Case "
                    "When :kw < 0 Then kw Else :kw End AND kw <> '' AND "
                    "ccm = Case When :ccm < 0 Then ccm Else :ccm End AND "
                    "model.name = Coalesce(:shortName, model.name) ORDER BY "
                    "(CAST(model_type AS INTEGER)=0), CAST(model_type AS "
                    "INTEGER), upper(model_type), model.engine_code, kw  ;";
}

Vyx5CarModel::Vyx5CarModel(QSqlDatabase db, QObject *parent)
    : Vyx5SqlQueryModel(parent)
    , m_statement(db, kSql, Q_FUNC_INFO)
{
}

void Vyx5CarModel::update(int makeId, int hasAFS, QVariant fuelType, int seriesId, QVariant engineCode, int kw, int ccm,
                          QVariant shortName)
{
    QSqlQuery query = m_statement.bound({{":makeId", makeId},
                                         {":hasAFS", hasAFS},
                                         {":fuelType", fuelType},
                                         {":seriesId", seriesId},
                                         {":engineCode", engineCode},
                                         {":kw", kw},
                                         {":ccm", ccm},
                                         {":shortName", shortName}});
    if (!query.exec()) {
        qDebug().noquote() << "SqlError: " << Q_FUNC_INFO << query.lastError().text();
        return;
    }
    setQuery(query);
    // Qt's SQL model reads SQLite rows in blocks, so without this loop rowCount could still be too
    // small when allDataAvailable arrives.
    while (canFetchMore())
        fetchMore();
    emit allDataAvailable();
}
