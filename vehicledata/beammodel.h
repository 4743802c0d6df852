#pragma once
// The beam types that can be measured on the selected vehicle, from the
// vehicle model database: roles "beamType", "beamName", "beamIcon". The
// database names the beams in German; the list shows them translated.

#include "vyx5sqlquerymodel.h"

#include <QSqlDatabase>

class BeamModel : public Vyx5SqlQueryModel
{
    Q_OBJECT

public:
    // Checks the four statements on db (the "qxd" connection), logging each.
    BeamModel(QSqlDatabase db, QObject *parent = nullptr);

    // Remembers the selection and lists: the vehicle's own beams when it has
    // AFS; otherwise low, high and fog light, with the low beam for left-hand
    // (VOL) or right-hand traffic when the SAE procedure is chosen. A failed
    // run keeps the rows.
    Q_INVOKABLE void update(qint32 modelId, qint32 makeId, bool hasAFS, bool isSAE, bool isVOL);
    // The same with the remembered vehicle and SAE choice.
    Q_INVOKABLE void update(bool hasAFS);
    // The same with the remembered vehicle and AFS flag.
    Q_INVOKABLE void update(bool isSAE, bool isVOL);

    // Every role: a beam name of the database as its translated name, any
    // other value as it is.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    using Vyx5SqlQueryModel::data;

    // The icon number of a beam type; 1 when it is unknown or the query fails.
    Q_INVOKABLE int iconForBeamType(qint32 beamType);

private:
    QSqlDatabase m_db;
    qint32 m_modelId = -1;
    qint32 m_makeId = -1;
    bool m_isSAE = false;
    bool m_isVOL = false;
    bool m_hasAFS = false;
};
