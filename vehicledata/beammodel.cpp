/*
 * Fills the list with one of four fixed SELECTs and translates the beam names as they are read.
 * The update with five arguments stores the selection, picks the statement and runs it; the two
 * shorter ones call it with the stored values, so before a first full call they work with model
 * and make -1. All four statements name their columns alike, which keeps the roles the same
 * whichever list is shown. The icon lookup runs a query of its own and leaves the rows alone.
 */
#include "beammodel.h"

#include "sqlmodelrun.h"

#include <QDebug>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The subquery only filters beam_type, so a beam that several instructions of the vehicle name is
// still listed once.
const char kByModel[] = "SELECT id AS beamType, name AS beamName, icon_no AS beamIcon FROM beam_type WHERE id IN (  "
                        "SELECT id_beam_type   FROM measurement_instruction   WHERE id_model = :modelId   AND "
                        "id_make = :makeId ) ";
const char kDefault[]
        = "SELECT id AS beamType, name AS beamName, icon_no AS beamIcon FROM beam_type WHERE id IN (1, 2, 3) ";
// Type 10 takes the place that 1 has in the default list. The order of the ids inside IN does not
// order the rows, hence the sort by icon number.
const char kVol[] = "SELECT id AS beamType, name AS beamName, icon_no AS beamIcon FROM beam_type WHERE id IN (10, 2, "
                    "3) ORDER BY icon_no ASC";
const char kVor[] = "SELECT id AS beamType, name AS beamName, icon_no AS beamIcon FROM beam_type WHERE id IN (11, 2, "
                    "3) ORDER BY icon_no ASC";
const char kIcon[] = "SELECT icon_no AS beamIcon FROM beam_type WHERE id = :beamType";

// The names in the database's beam_type table, marked for translation.
const char *const kBeamNames[] = {
        QT_TRANSLATE_NOOP("BeamModel", "Abblendlicht"),
        QT_TRANSLATE_NOOP("BeamModel", "Fernlicht"),
        QT_TRANSLATE_NOOP("BeamModel", "Nebelscheinwerfer"),
        QT_TRANSLATE_NOOP("BeamModel", "Abblendlicht symmetrisch"),
        QT_TRANSLATE_NOOP("BeamModel", "AFS VHDG Typ 1"),
        QT_TRANSLATE_NOOP("BeamModel", "AFS VHDG Typ 2"),
        QT_TRANSLATE_NOOP("BeamModel", "AFS VHDG Typ 3"),
        QT_TRANSLATE_NOOP("BeamModel", "AFS VHDG Typ 4"),
        QT_TRANSLATE_NOOP("BeamModel", "AFS VHDG Typ 4b"),
        QT_TRANSLATE_NOOP("BeamModel", "AFS VHDG Typ 5"),
        QT_TRANSLATE_NOOP("BeamModel", "AFS VHDG Typ 5b"),
        QT_TRANSLATE_NOOP("BeamModel", "AFS VHDG Typ 6"),
        QT_TRANSLATE_NOOP("BeamModel", "AFS Spotlicht"),
        QT_TRANSLATE_NOOP("BeamModel", "AFS Matrix"),
        QT_TRANSLATE_NOOP("BeamModel", "Abblendlicht Linksverkehr"),
        QT_TRANSLATE_NOOP("BeamModel", "Abblendlicht Rechtsverkehr"),
};

} // namespace

BeamModel::BeamModel(QSqlDatabase db, QObject *parent)
    : Vyx5SqlQueryModel(parent)
    , m_db(db)
{
    // Each run prepares a fresh query (the model reads through the one it
    // was given); these only tell early whether the texts fit the database.
    const std::pair<const char *, const char *> statements[] = {{"preparing query ", kByModel},
                                                                {"preparing default query ", kDefault},
                                                                {"preparing VOL query ", kVol},
                                                                {"preparing VOR query ", kVor}};
    for (const auto &[label, sql] : statements) {
        QSqlQuery query(m_db);
        const bool prepared = query.prepare(QLatin1String(sql));
        qDebug().noquote().nospace() << Q_FUNC_INFO << ' ' << label << (prepared ? "ok" : "FAIL");
    }
}

void BeamModel::update(qint32 modelId, qint32 makeId, bool hasAFS, bool isSAE, bool isVOL)
{
    // The selection is stored before the query runs and stays stored when the run fails, so a
    // later short update works with the new vehicle.
    m_modelId = modelId;
    m_makeId = makeId;
    m_hasAFS = hasAFS;
    m_isSAE = isSAE;
    m_isVOL = isVOL;
    // hasAFS decides first and makes the other two flags irrelevant; isVOL counts only together
    // with isSAE. For example, false, true, false for hasAFS, isSAE and isVOL ends at kVor.
    const char *sql = hasAFS ? kByModel : !isSAE ? kDefault : isVOL ? kVol : kVor;
    QSqlQuery query(m_db);
    query.prepare(QLatin1String(sql));
    // Only kByModel has placeholders, so the other three statements run without bound values.
    if (hasAFS) {
        query.bindValue(QStringLiteral(":modelId"), modelId);
        query.bindValue(QStringLiteral(":makeId"), makeId);
    }
    vyx::sql::runInto(*this, query, Q_FUNC_INFO);
}

void BeamModel::update(bool hasAFS)
{
    update(m_modelId, m_makeId, hasAFS, m_isSAE, m_isVOL);
}

void BeamModel::update(bool isSAE, bool isVOL)
{
    update(m_modelId, m_makeId, m_hasAFS, isSAE, isVOL);
}

QVariant BeamModel::data(const QModelIndex &index, int role) const
{
    const QVariant value = Vyx5SqlQueryModel::data(index, role);
    // Numbers such as the beam type and the icon, and invalid values, leave here unchanged; only
    // strings can be beam names.
    if (value.userType() != QMetaType::QString)
        return value;
    // The comparison is on exact UTF-8 bytes, so a name in the database that differs from the
    // table by one letter or by case is shown untranslated. A new name therefore needs its entry
    // in kBeamNames. For a known name, tr returns the source text itself while no translation is
    // loaded.
    const QByteArray name = value.toString().toUtf8();
    for (const char *known : kBeamNames) {
        if (name == known)
            return tr(known);
    }
    return value;
}

int BeamModel::iconForBeamType(qint32 beamType)
{
    QSqlQuery query(m_db);
    query.prepare(QLatin1String(kIcon));
    query.bindValue(QStringLiteral(":beamType"), beamType);
    // exec is false on an SQL error and next is false for an unknown id; both end in the logged
    // fallback 1.
    if (query.exec() && query.next())
        return query.value(0).toInt();
    qDebug().noquote().nospace() << Q_FUNC_INFO << " Couldn't get icon for beam type " << beamType;
    return 1;
}
