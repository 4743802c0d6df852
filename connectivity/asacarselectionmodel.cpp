/*
 * Lists the model variants behind one TecDoc number by binding it to a statement set up once in
 * the constructor, and replaces the rows only after the query has run. The statement builds the
 * year text itself: 1998-03-01 to 2004-05-01 gives "98-04", and an end of 0000-00-00 gives "98-".
 */
#include "asacarselectionmodel.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// The ktype table keeps the model id in id_make and the make id in id_model.
const char kSql[] = "SELECT model.type as model_type, model.engine_code as engine_code, model.fuel_type as "
                    "fuel_type, model.kw as kw, model.ccm as ccm, (CASE model.year_from WHEN '0000-00-00' THEN '' "
                    "ELSE substr(strftime('%Y', model.year_from),3,2) end)  || '-' || (CASE model.year_to when "
                    "'0000-00-00' THEN '' ELSE substr(strftime('%Y', model.year_to),3,2) end) AS year, model.id as "
                    "modelId, model.id_make as makeId, model.id_series as seriesId, model.hasAFS FROM ktype INNER "
                    "JOIN model ON ktype.id_make=model.id AND ktype.id_model=model.id_make WHERE ktypeno = :ktypeno "
                    "ORDER BY (CAST(model_type AS INTEGER)=0), CAST(model_type AS INTEGER), upper(model_type), "
                    "model.engine_code, kw  ;";
} // namespace

AsaCarSelectionModel::AsaCarSelectionModel(QSqlDatabase db, QObject *parent)
    : Vyx5SqlQueryModel(parent)
    , m_statement(db, kSql, Q_FUNC_INFO)
{
}

void AsaCarSelectionModel::update(unsigned int tecDocId)
{
    QSqlQuery query = m_statement.bound({{":ktypeno", tecDocId}});
    if (!query.exec()) {
        qDebug().noquote().nospace() << "SqlError: " << Q_FUNC_INFO << " " << query.lastError().text();
        return;
    }
    setQuery(query);
    // QSqlQueryModel loads in batches when the driver cannot report the result size, so without
    // this loop the view's single read of rowCount could miss later rows.
    while (canFetchMore())
        fetchMore();
}
