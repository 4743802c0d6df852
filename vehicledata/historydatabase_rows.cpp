// The row operations of the history database: vehicles, measurements and
// their results, counting and pruning.

#include "historydatabase.h"

#include "measurement.h"
#include "storedunits.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>

namespace {

// Marks a result typed by hand in both the pitch and yaw columns of measure_results. It is written
// as it stands, without kResultScale, and loadMeasurementResults compares the raw integers with
// it, so changing it would make rows already stored read as measured ones.
constexpr int kManualPitchYaw = -32767;
// This scale and kResultScale apply to writing only. The readers divide by the literals 10.0 and
// 1000.0, so a new scale needs both sides changed, and existing rows converted.
constexpr int kRakeScale = 10;
constexpr int kResultScale = 1000;
// What a rake that was never set reads as (the session's unset value).
constexpr double kUnsetRake = std::numeric_limits<double>::max();

// The driver text comes from Qt's SQL driver, the database text from SQLite itself; either may be
// empty.
void logErrorDetail(const QSqlQuery &query)
{
    qDebug().noquote() << query.lastError().driverText();
    qDebug().noquote() << query.lastError().databaseText();
}

// Omit suits a failed prepare, where no value has been bound yet; Log suits a failed execute,
// where the values may explain the error.
enum class Bound { Omit, Log };

// A heading, the error detail, the query text and, where they tell something,
// the bound values.
void logFailure(const QByteArray &heading, const QSqlQuery &query, Bound bound)
{
    qDebug().noquote() << heading;
    logErrorDetail(query);
    // The text of a prepared query still shows its placeholders, which is why the bound values are
    // logged separately.
    qDebug().noquote() << query.lastQuery();
    if (bound == Bound::Log)
        qDebug() << query.boundValues();
}

using Bindings = std::initializer_list<std::pair<const char *, QVariant>>;

// A fresh query of the history with sql prepared and the values bound by
// name; a failed prepare shows as a failed execute.
QSqlQuery prepared(const QString &sql, Bindings bindings)
{
    // Each name in bindings must match a placeholder in sql, colon and case included. The list is
    // read only during this call, since its array lives no longer than the caller's expression.
    QSqlQuery query(HistoryDatabase::database());
    query.prepare(sql);
    for (const auto &[name, value] : bindings)
        query.bindValue(QLatin1String(name), value);
    return query;
}

// Null texts reach the inserts from QML's empty fields; stored as NULL they
// would drop the vehicle from the plate searches.
QString notNull(const QString &text)
{
    // Qt binds a null QString as NULL but an empty one as empty text, so the replacement has to be
    // built from a literal; a default QString() would be null again.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// A stored number, or NULL where the value cannot be kept.
QVariant storedOrNull(double value, int scale)
{
    // A value without stored units is not an error here: the row is still written with NULL in
    // that column, and rakeFromStored later turns the NULL into kUnsetRake.
    const std::optional<int> units = vyx::storedUnits(value, scale);
    // A QVariant made from a type alone is a typed null, which the driver binds as NULL rather
    // than as 0. A 0 would read back as a real rake of 0.0.
    return units ? QVariant(*units) : QVariant(QVariant::Int);
}

// Reverses storedOrNull for rakes: a stored 12 gives 1.2. NULL has to be tested first, because
// toInt() would turn it into 0.
double rakeFromStored(const QVariant &stored)
{
    return stored.isNull() ? kUnsetRake : stored.toInt() / 10.0;
}

// A savepoint around a write of several statements: nested in the caller's
// transaction, or a transaction of its own. Rolled back unless released.
class Savepoint
{
public:
    // The name goes into the SQL unquoted, so it must be a plain identifier. When the statement
    // fails, m_open stays false and the destructor does nothing; callers check isOpen() before
    // they write.
    explicit Savepoint(const QString &name)
        : m_name(name)
        , m_open(run(QStringLiteral("SAVEPOINT ") + name))
    {
    }
    ~Savepoint()
    {
        if (m_open) {
            // ROLLBACK TO undoes the writes but leaves the savepoint on SQLite's stack. The
            // RELEASE after it removes the savepoint; without that, an outermost one would keep
            // its transaction open.
            run(QStringLiteral("ROLLBACK TO ") + m_name);
            run(QStringLiteral("RELEASE ") + m_name);
        }
    }
    // Two copies would both roll back and release the same name, and the second could hit an outer
    // savepoint.
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

    bool isOpen() const { return m_open; }
    // Keeps what was written since the savepoint; false when that failed.
    bool release()
    {
        // A failed RELEASE leaves m_open true, so the destructor still rolls back. For an
        // outermost savepoint RELEASE is the commit, which is why its result counts as the result
        // of the whole write.
        m_open = !run(QStringLiteral("RELEASE ") + m_name);
        return !m_open;
    }

private:
    // Static because the constructor calls it while m_open is still being initialised.
    static bool run(const QString &sql)
    {
        QSqlQuery query(HistoryDatabase::database());
        if (query.exec(sql))
            return true;
        qDebug().noquote() << "Error:" << sql;
        logErrorDetail(query);
        return false;
    }

    QString m_name;
    // True while the destructor still owes a rollback.
    bool m_open;
};

// One delete statement of a two-step vehicle delete with its log lines; a
// null line is not written.
struct DeleteStep
{
    const char *sql;
    const char *prepareError;
    const char *executeError;
};

// True means that the statement ran, even if it matched no row.
bool runDeleteStep(const DeleteStep &step, const QString &placeholder, const QVariant &value)
{
    QSqlQuery query(HistoryDatabase::database());
    if (!query.prepare(QLatin1String(step.sql))) {
        qDebug() << step.prepareError;
        logErrorDetail(query);
        return false;
    }
    query.bindValue(placeholder, value);
    if (!query.exec()) {
        // Steps without an execute line fail silently in the log; their caller learns of it only
        // from the false result.
        if (step.executeError) {
            qDebug() << step.executeError;
            logErrorDetail(query);
        }
        return false;
    }
    return true;
}

// Manual rows first (their reference has no delete action), then the
// vehicles with their measurements by cascade. A failing manual step does not
// stop the vehicle step, whose success is the result; when that fails, the
// manual rows come back, so no vehicle loses its typed data.
bool deleteVehicles(const DeleteStep &manual, const DeleteStep &vehicles, const QString &placeholder,
                    const QVariant &value)
{
    // Declared before the steps so that it outlives them: any return without a successful
    // release() rolls both deletes back.
    Savepoint savepoint(QStringLiteral("delete_vehicles"));
    if (!savepoint.isOpen())
        return false;
    runDeleteStep(manual, placeholder, value);
    // The release is tried only after the vehicle step succeeded. If either fails, the savepoint
    // is still open when the function returns, and its destructor restores the manual rows.
    return runDeleteStep(vehicles, placeholder, value) && savepoint.release();
}

// Runs a prepared count; -1 with the query and its error on failure.
int runCount(QSqlQuery &query)
{
    // Expects the values to be bound already. A count(*) yields one row even for an empty table,
    // so a missing row is treated as an error, not as 0.
    if (!query.exec() || !query.next()) {
        qDebug().noquote() << "Error:" << query.lastQuery();
        logErrorDetail(query);
        return -1;
    }
    return query.value(0).toInt();
}

// The result of prepare is not checked here: after a failed one the execute in runCount fails too,
// and is logged there with -1 as the result.
int countAll(const QString &sql)
{
    QSqlQuery query(HistoryDatabase::database());
    query.prepare(sql);
    return runCount(query);
}

// A count bound to one vehicle; a failed prepare has its own line.
int countForVehicle(const QString &sql, qlonglong carHistoryId, const char *name)
{
    // The SQL must spell its placeholder :carhistoryId, with a small h, since that is the name
    // bound below. The name argument only serves the log line.
    QSqlQuery query(HistoryDatabase::database());
    if (!query.prepare(sql)) {
        logFailure(QByteArray("Error: Can't prepare ") + name + " query", query, Bound::Omit);
        return -1;
    }
    query.bindValue(QStringLiteral(":carhistoryId"), carHistoryId);
    return runCount(query);
}

qlonglong insertMeasurement(int carHistoryId, int norm, int vehicleType, const QVariant &rake, const QVariant &fogRake,
                            int drivingDirection, int distance)
{
    // Moves the vehicle to the front of latestCarHistoryId and to the back of the queue of
    // deleteOldCarHistory. Its result is ignored, so a failed touch does not keep the measurement
    // from being stored; nor is the touch undone here when the insert fails.
    HistoryDatabase::touchCarHistory(carHistoryId);
    QSqlQuery query = prepared(QStringLiteral("INSERT INTO measurements (id_carhistory, norm, "
                                              "vehicleType, rake, fogRake, "
                                              "drivingDirection, distance) VALUES "
                                              "(:carHistoryId, :norm, :vehicleType, :rake, "
                                              ":fogRake, :drivingDirection, :distance)"),
                               {{":carHistoryId", carHistoryId},
                                {":norm", norm},
                                {":vehicleType", vehicleType},
                                {":rake", rake},
                                {":fogRake", fogRake},
                                {":drivingDirection", drivingDirection},
                                {":distance", distance}});
    if (!query.exec()) {
        logFailure("Error: Can't store measurement in history:", query, Bound::Log);
        return -1;
    }
    // SQLite reports the id of the last insert on the connection, so it has to be read before
    // another insert runs there.
    return query.lastInsertId().toLongLong();
}

// Why a result cannot be stored, or empty when it can.
QString unstorableReason(const Measurement &m)
{
    // storeMeasurementResult dereferences the same conversions without testing them, so each value
    // it converts needs its check here. A value added to the insert needs one as well.
    if (!vyx::storedUnits(m.lux(), kResultScale))
        return QStringLiteral("lux %1 out of range").arg(m.lux());
    // Manual results store kManualPitchYaw in place of pitch and yaw, so whatever those two hold
    // must not block the insert.
    if (m.isManual())
        return {};
    if (!vyx::storedUnits(m.pitch(), kResultScale))
        return QStringLiteral("pitch %1 out of range").arg(m.pitch());
    if (!vyx::storedUnits(m.yaw(), kResultScale))
        return QStringLiteral("yaw %1 out of range").arg(m.yaw());
    return {};
}

} // namespace

// Returns the new row's id, or -1. Callers test for a negative value, as storeManualCarInHistory
// does.
qlonglong HistoryDatabase::storeCarInHistory(int modelId, int makeId, int seriesId, const QString &name,
                                             const QString &licenseplate, const QString &vehicleIdNumber)
{
    QSqlQuery query = prepared(QStringLiteral("INSERT INTO carhistory (id_model, id_make, "
                                              "id_series, name, licenseplate, "
                                              "vehicleIdNumber)VALUES (:modelId, :makeId, "
                                              ":seriesId, :name, :licenseplate, "
                                              ":vehicleIdNumber)"),
                               {{":modelId", modelId},
                                {":makeId", makeId},
                                {":seriesId", seriesId},
                                {":name", notNull(name)},
                                {":licenseplate", notNull(licenseplate)},
                                {":vehicleIdNumber", notNull(vehicleIdNumber)}});
    if (!query.exec()) {
        qDebug().noquote() << "Error: Can't store car in history:" << query.lastError().databaseText();
        return -1;
    }
    return query.lastInsertId().toLongLong();
}

qlonglong HistoryDatabase::storeManualCarInHistory(const QString &maker, const QString &model,
                                                   const QString &registrationDate, const QString &motorCode,
                                                   const QString &kw, const QString &ccm, const QString &name,
                                                   const QString &licenseplate, const QString &vehicleIdNumber)
{
    // The vehicle row and its manual row belong together. Every return of -1 below leaves the
    // savepoint unreleased, so a vehicle row already written disappears again.
    Savepoint savepoint(QStringLiteral("store_manual_car"));
    if (!savepoint.isOpen())
        return -1;
    // Model, make and series are all 0 here; the typed texts go into manual_carinformation, linked
    // by the id returned. That id is needed for the second insert, which fixes the order of the
    // two.
    const qlonglong id = storeCarInHistory(0, 0, 0, name, licenseplate, vehicleIdNumber);
    if (id < 0)
        return -1;
    // Unlike the texts in storeCarInHistory, these do not pass through notNull, so a null text is
    // stored as NULL.
    QSqlQuery query = prepared(QStringLiteral("INSERT INTO manual_carinformation "
                                              "(id_carhistory, maker, model, registrationDate, "
                                              "motorCode, kw, ccm)VALUES (:carhistoryId, "
                                              ":maker, :model, :registrationDate, "
                                              ":motorCode, :kw, :ccm)"),
                               {{":carhistoryId", id},
                                {":maker", maker},
                                {":model", model},
                                {":registrationDate", registrationDate},
                                {":motorCode", motorCode},
                                {":kw", kw},
                                {":ccm", ccm}});
    if (!query.exec()) {
        qDebug().noquote() << "Error: Can't store car information:" << query.lastError().databaseText();
        return -1;
    }
    // The id is handed out only once the savepoint is released; before that the row could still be
    // rolled back.
    return savepoint.release() ? id : -1;
}

// CURRENT_TIMESTAMP is UTC in whole seconds, so two vehicles touched within one second get equal
// times. The result is true even if no vehicle has this id, since an update of no rows is no
// error.
bool HistoryDatabase::touchCarHistory(int carHistoryId)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("UPDATE carhistory SET time = CURRENT_TIMESTAMP "
                                 "WHERE id = :carhistoryId"));
    query.bindValue(QStringLiteral(":carhistoryId"), carHistoryId);
    if (query.exec())
        return true;
    qDebug() << "Error: Can't update car in history:";
    qDebug().noquote() << query.lastError().databaseText();
    return false;
}

// Latest means last touched, not highest id: when vehicle 3 gets a measurement after vehicle 7 was
// added, the result is 3. An empty history gives -1, just like a failed query, only with no error
// text to log.
qlonglong HistoryDatabase::latestCarHistoryId()
{
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("SELECT id FROM carhistory ORDER BY time DESC LIMIT 1")) || !query.next()) {
        qDebug().noquote() << query.lastError().databaseText();
        return -1;
    }
    return query.value(0).toLongLong();
}

// A failed count is -1 and so reads as not manual; callers cannot tell the two apart.
bool HistoryDatabase::isManualVehicle(qlonglong carHistoryId)
{
    return countForVehicle(QStringLiteral("SELECT count(*) FROM manual_carinformation WHERE "
                                          "manual_carinformation.id_carhistory=:carhistoryId"),
                           carHistoryId, "isManualVehicle")
            > 0;
}

// The output arguments are assigned only after a row was found, so on false they keep what the
// caller had in them.
bool HistoryDatabase::loadCarHistory(qlonglong carHistoryId, QString &type, QString &maker, QString &ccm, QString &kw,
                                     QString &year, QString &licenseplate, QString &vehicleIdNumber, QString &customer)
{
    QSqlQuery query(database());
    if (!query.prepare(QStringLiteral("SELECT customer, licenseplate, vehicleIdNumber, make_name as maker, "
                                      "model_type  as type, kw, ccm, year FROM carhistory_view WHERE "
                                      "carhistoryId = "
                                      ":carhistoryId"))) {
        logFailure("Error: Can't prepare loadCarHistory query", query, Bound::Omit);
        return false;
    }
    query.bindValue(QStringLiteral(":carhistoryId"), carHistoryId);
    if (!query.exec() || !query.next()) {
        logFailure("Error: Can't load car details from history:", query, Bound::Log);
        return false;
    }
    // Columns are looked up by name, so the aliases maker and type in the SELECT must stay as they
    // are. A NULL column becomes an empty string.
    const auto text = [&query](const char *column) { return query.value(QLatin1String(column)).toString(); };
    type = text("type");
    maker = text("maker");
    ccm = text("ccm");
    kw = text("kw");
    year = text("year");
    licenseplate = text("licenseplate");
    vehicleIdNumber = text("vehicleIdNumber");
    customer = text("customer");
    return true;
}

// The id is bound to both statements under one placeholder, so both must spell it :carHistoryId.
// An id that does not exist also gives true.
bool HistoryDatabase::deleteCarHistoryEntry(qlonglong carHistoryId)
{
    return deleteVehicles(
            {"DELETE FROM manual_carinformation WHERE id_carhistory=:carHistoryId",
             "Error: Can't prepare deleteCarHistoryEntry1", "Error: Can't execute deleteCarHistoryEntry1"},
            {"DELETE FROM carhistory WHERE id=:carHistoryId", "Error: Can't prepare deleteCarHistoryEntry2",
             "Error: Can't execute deleteCarHistoryEntry2"},
            QStringLiteral(":carHistoryId"), carHistoryId);
}

// Takes rakes that are already in stored tenths and writes them unchanged: 12 is read back as 1.2.
// The overload for double scales its values instead, so the argument type decides the unit, and
// passing 12 rather than 12.0 stores a different rake.
qlonglong HistoryDatabase::storeMeasurement(int carHistoryId, int norm, int vehicleType, int rake, int fogRake,
                                            int drivingDirection, int distance)
{
    return insertMeasurement(carHistoryId, norm, vehicleType, rake, fogRake, drivingDirection, distance);
}

qlonglong HistoryDatabase::storeMeasurement(int carHistoryId, int norm, int vehicleType, double rake, double fogRake,
                                            int drivingDirection, int distance)
{
    return insertMeasurement(carHistoryId, norm, vehicleType, storedOrNull(rake, kRakeScale),
                             storedOrNull(fogRake, kRakeScale), drivingDirection, distance);
}

qlonglong HistoryDatabase::latestMeasurementId(qlonglong carHistoryId)
{
    QString sql = QStringLiteral("SELECT MAX(id) FROM measurements");
    // A negative id asks for the latest measurement of all vehicles. The placeholder exists only
    // in the other case, so the bind below repeats the same condition.
    if (carHistoryId >= 0)
        sql += QStringLiteral(" WHERE id_carhistory=:id_carhistory");
    QSqlQuery query(database());
    if (!query.prepare(sql)) {
        logFailure("Error: Can't prepare latestMeasurementId statement", query, Bound::Log);
        return -1;
    }
    if (carHistoryId >= 0)
        query.bindValue(QStringLiteral(":id_carhistory"), carHistoryId);
    if (!query.exec() || !query.next()) {
        qDebug().noquote() << query.lastError().databaseText();
        return -1;
    }
    // MAX over no rows is NULL, which reads as 0.
    return query.value(0).toLongLong();
}

// On false the output arguments are unchanged. A rake that was stored as NULL comes back as
// kUnsetRake, so callers have to test for it before calculating.
bool HistoryDatabase::loadMeasurement(qlonglong id, int &vehicleType, int &norm, double &rake, double &fogRake,
                                      int &drivingDirection, int &distance, QDateTime &time)
{
    QSqlQuery query(database());
    if (!query.prepare(QStringLiteral("SELECT norm, vehicleType, rake, fogRake, "
                                      "drivingDirection, distance, "
                                      "strftime('%s', time) as timestamp FROM "
                                      "measurements WHERE id=:id"))) {
        logFailure("Error: Can't prepare loadMeasurement query", query, Bound::Omit);
        return false;
    }
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec() || !query.next()) {
        logFailure("Error: Can't load measurement from history:", query, Bound::Log);
        return false;
    }
    // Values are read by position and must follow the order of the SELECT, where norm comes before
    // vehicleType, the reverse of the parameter list.
    norm = query.value(0).toInt();
    vehicleType = query.value(1).toInt();
    rake = rakeFromStored(query.value(2));
    fogRake = rakeFromStored(query.value(3));
    drivingDirection = query.value(4).toInt();
    distance = query.value(5).toInt();
    // strftime('%s') returns the seconds since 1970 as text, which toLongLong() parses; the
    // resulting QDateTime is in local time.
    time = QDateTime::fromSecsSinceEpoch(query.value(6).toLongLong());
    return true;
}

bool HistoryDatabase::loadMeasurement(qlonglong id, int &vehicleType, int &norm, double &rake, double &fogRake,
                                      int &drivingDirection, int &distance)
{
    QDateTime scratch;
    return loadMeasurement(id, vehicleType, norm, rake, fogRake, drivingDirection, distance, scratch);
}

bool HistoryDatabase::storeMeasurementResult(qlonglong measurementId, int measureType, const Measurement *m)
{
    if (!m)
        return false;
    // Must come before the insert is built: only an empty reason guarantees that the optionals
    // dereferenced there hold a value. A rejected result writes nothing.
    const QString unstorable = unstorableReason(*m);
    if (!unstorable.isEmpty()) {
        qDebug().noquote() << "Error: Can't store measurement result:" << unstorable;
        return false;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Saving a null image fails, so a result without a picture is not stored at all. PNG is
    // lossless; the 80 affects size and speed, not the pixels.
    if (!m->image().save(&buffer, "PNG", 80)) {
        qDebug() << "Error: Couldn't compress measurement image";
        return false;
    }
    // Lux, pitch and yaw are kept in thousandths, so a stored 1500 is read back as 1.5. The time
    // goes in as a number of seconds, unlike the time of measurements, which loadMeasurement has
    // to convert with strftime.
    QSqlQuery query
            = prepared(QStringLiteral("INSERT INTO measure_results (id_measurement, beamType, "
                                      "beamLocation, measureType, "
                                      "lux, pitch, yaw, valid, time, image) VALUES "
                                      "(:measurementId, :beamType, "
                                      ":beamLocation, :measureType, :lux, :pitch, :yaw, :valid, "
                                      ":time, :image)"),
                       {{":measurementId", measurementId},
                        {":beamType", m->beamType()},
                        {":beamLocation", m->beamLocation()},
                        {":measureType", measureType},
                        {":lux", *vyx::storedUnits(m->lux(), kResultScale)},
                        {":pitch", m->isManual() ? kManualPitchYaw : *vyx::storedUnits(m->pitch(), kResultScale)},
                        {":yaw", m->isManual() ? kManualPitchYaw : *vyx::storedUnits(m->yaw(), kResultScale)},
                        {":valid", m->isValid()},
                        {":time", static_cast<uint>(m->time().toSecsSinceEpoch())},
                        {":image", png}});
    if (query.exec())
        return true;
    qDebug() << "Error: Can't store measurement result:";
    qDebug().noquote() << query.lastError().databaseText();
    return false;
}

// The Measurement objects are created with new and given no owner here, so the caller has to take
// care of them. An empty list can mean no results or a failed query.
QList<Measurement *> HistoryDatabase::loadMeasurementResults(qlonglong measurementId)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT beamType, beamLocation, measureType, lux, pitch, yaw, valid, "
                                 "time, image FROM "
                                 "measure_results WHERE id_measurement=:id_measurement ORDER BY beamType, "
                                 "beamLocation, measureType"));
    query.bindValue(QStringLiteral(":id_measurement"), measurementId);
    QList<Measurement *> results;
    if (!query.exec()) {
        logFailure("Error: Can't load measurement from history:", query, Bound::Log);
        return results;
    }
    while (query.next()) {
        auto *m = new Measurement(query.value(0).toInt(), query.value(1).toInt());
        // The raw integers are kept because the test for manual results below compares them before
        // scaling.
        const int pitch = query.value(4).toInt();
        const int yaw = query.value(5).toInt();
        m->setLux(query.value(3).toInt() / 1000.0);
        // For a manual result this sets -32.767, the marker divided by 1000, and the yaw likewise.
        // It is no reading, so code that uses the angles has to ask for the manual flag first.
        m->setPitch(pitch / 1000.0);
        m->setYaw(yaw / 1000.0);
        m->setIsValid(query.value(6).toBool());
        m->setTime(QDateTime::fromSecsSinceEpoch(query.value(7).toLongLong()));
        // Bytes that do not decode as PNG give a null image; the result is still added to the
        // list.
        m->setImage(QImage::fromData(query.value(8).toByteArray(), "PNG"));
        m->setIsManual(pitch == kManualPitchYaw && yaw == kManualPitchYaw);
        results.append(m);
    }
    return results;
}

// True means that the delete ran, even when no measurement had this id.
bool HistoryDatabase::deleteMeasurmentEntry(qlonglong measurementId)
{
    QSqlQuery query(database());
    if (!query.prepare(QStringLiteral("DELETE FROM measurements WHERE id=:measurementId"))) {
        qDebug() << "Error: Can't prepare deleteMeasurmentEntry";
        logErrorDetail(query);
        return false;
    }
    query.bindValue(QStringLiteral(":measurementId"), measurementId);
    if (query.exec())
        return true;
    qDebug() << "Error: Can't execute deleteMeasurmentEntry";
    logErrorDetail(query);
    return false;
}

int HistoryDatabase::countCarHistory()
{
    return countAll(QStringLiteral("SELECT count(*) FROM carhistory"));
}

int HistoryDatabase::countMeasurements()
{
    return countAll(QStringLiteral("SELECT count(*) FROM measurements"));
}

// Counts results, not measurements: one measurement with three results and another with none give
// 3. countMeasurementsForCarHistoryId would give 2 for the same vehicle.
int HistoryDatabase::countResultsForCarHistoryId(qlonglong carHistoryId)
{
    return countForVehicle(QStringLiteral("SELECT count(*) FROM measurements m, measure_results r WHERE "
                                          "m.id_carhistory=:carhistoryId AND m.id=r.id_measurement"),
                           carHistoryId, "countResultsForCarHistoryId");
}

int HistoryDatabase::countMeasurementsForCarHistoryId(qlonglong carHistoryId)
{
    return countForVehicle(QStringLiteral("SELECT count(*) FROM measurements "
                                          "WHERE id_carhistory=:carhistoryId"),
                           carHistoryId, "countMeasurementsForCarHistoryId");
}

// Removes the vehicles touched longest ago, not those with the lowest ids. The count must not be
// negative, because SQLite takes a negative LIMIT as no limit and would delete every vehicle.
bool HistoryDatabase::deleteOldCarHistory(int count)
{
    const char *prepareError = "Error: Can't prepare deleteOldCarHistory statement";
    // Both statements choose the vehicles with the same subselect. The first leaves carhistory
    // alone, so the second still finds them; a change to the order or limit of one must be made in
    // the other.
    return deleteVehicles({"DELETE FROM manual_carinformation WHERE "
                           "id_carhistory IN (SELECT id FROM carhistory ORDER "
                           "BY time ASC LIMIT :count)",
                           prepareError, nullptr},
                          {"DELETE FROM carhistory WHERE id IN (SELECT id FROM "
                           "carhistory ORDER BY time ASC LIMIT "
                           ":count)",
                           prepareError, nullptr},
                          QStringLiteral(":count"), count);
}

// Goes by id, so the measurements inserted first are removed first. As with the vehicles, a
// negative count would lift the limit and empty the table.
bool HistoryDatabase::deleteOldMeasurements(int count)
{
    return runDeleteStep({"DELETE FROM measurements WHERE id IN (SELECT id FROM "
                          "measurements ORDER BY id ASC LIMIT "
                          ":count)",
                          "Error: Can't prepare deleteOldMeasurements statement", nullptr},
                         QStringLiteral(":count"), count);
}

bool HistoryDatabase::deleteOldEntries()
{
    const int vehicles = countCarHistory();
    if (vehicles < 0)
        return false;
    // The comparison keeps the count positive. With a limit of 1000, for example, 1003 vehicles
    // lose the three touched longest ago, and 1000 or fewer lose none.
    if (vehicles > kHistoryLimit && !deleteOldCarHistory(vehicles - kHistoryLimit))
        return false;
    // Counted after the vehicles, whose cascades may have taken measurements.
    const int measurements = countMeasurements();
    if (measurements < 0)
        return false;
    // At or below the limit there is nothing to prune, and this is a success. Returning here also
    // keeps a zero or negative count away from deleteOldMeasurements.
    if (measurements - kHistoryLimit < 1)
        return true;
    return deleteOldMeasurements(measurements - kHistoryLimit);
}
