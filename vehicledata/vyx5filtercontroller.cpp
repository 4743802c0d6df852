/*
 * Turns row picks into filter values and runs the list queries that depend on them again. A pick
 * handler reads the value from its own list, stores it in a member, then refills or empties other
 * lists; make, fuel type and series also emit a signal that drives the state machine. The refill
 * functions take their filters from the members alone, so a member must be set before the refill
 * that should see it. The signals come last, because the machine moves inside the emit while its
 * announcements to the views are queued.
 */
#include "vyx5filtercontroller.h"

#include "modeldatabase.h"
#include "vyx5carmodel.h"
#include "vyx5fueltypemodel.h"
#include "vyx5makemodel.h"
#include "vyx5optionalfiltermodels.h"
#include "vyx5seriesmodel.h"

#include <QDebug>

namespace {
// Must equal the text of row 0 in the engine code and short name lists; otherwise picking that row
// would filter for a literal "-".
const QString kAny = QStringLiteral("-");
}

Vyx5FilterController::Vyx5FilterController(QObject *parent)
    : QObject(parent)
{
    const QSqlDatabase db = ModelDatabase::database();
    m_carModel = new Vyx5CarModel(db, this);
    m_seriesModel = new Vyx5SeriesModel(db, this);
    m_makeModel = new Vyx5MakeModel(db, this);
    m_fuelTypeModel = new Vyx5FuelTypeModel(db, this);
    m_engineCodeModel = new Vyx5EngineCodeModel(db, this);
    m_kwModel = new Vyx5KwModel(db, this);
    m_ccmModel = new Vyx5CcmModel(db, this);
    m_shortNameModel = new Vyx5ShortNameModel(db, this);
    refillCars();
    m_makeModel->update(QLatin1Char('A'), m_afs);
    buildStateMachine();
}

// Each delete also takes the list out of this object's children, so the QObject destructor does
// not delete it a second time. The member m_stateMachine is destroyed only after this body.
Vyx5FilterController::~Vyx5FilterController()
{
    // Deleted here, before QObject's child list would, so the machine's
    // states never see a list half gone.
    delete m_shortNameModel;
    delete m_ccmModel;
    delete m_kwModel;
    delete m_engineCodeModel;
    delete m_fuelTypeModel;
    delete m_makeModel;
    delete m_seriesModel;
    delete m_carModel;
}

// Wires the signals the handlers emit to the states. A signal without a transition from the active
// state is ignored, so a fuel type signal does nothing before a make was selected.
void Vyx5FilterController::buildStateMachine()
{
    auto *initial = new QState(&m_stateMachine);
    auto *makeSelectedState = new QState(&m_stateMachine);
    auto *fuelTypeSelectedState = new QState(&m_stateMachine);
    auto *carModelAvailableState = new QState(&m_stateMachine);
    auto *exitSession = new QState(&m_stateMachine);

    initial->addTransition(this, &Vyx5FilterController::makeSelected, makeSelectedState);
    // Picking again in an active state leaves and re-enters it, so a second make is announced just
    // like the first.
    for (QState *from : {makeSelectedState, fuelTypeSelectedState, carModelAvailableState}) {
        from->addTransition(this, &Vyx5FilterController::makeSelected, makeSelectedState);
        from->addTransition(this, &Vyx5FilterController::fuelTypeSelected, fuelTypeSelectedState);
        from->addTransition(this, &Vyx5FilterController::exitingSession, exitSession);
    }
    // Not offered from makeSelectedState: a series counts only once a fuel type has been selected
    // for the make.
    for (QState *from : {fuelTypeSelectedState, carModelAvailableState})
        from->addTransition(this, &Vyx5FilterController::carModelAvailable, carModelAvailableState);
    // A transition without a trigger: the machine passes straight on to initial, while the queued
    // stateExitSession still reaches the views.
    exitSession->addTransition(initial);

    // The machine moves while the trigger is emitted; views hear of the new
    // state through the event loop, once the slot that moved it has returned.
    connect(carModelAvailableState, &QState::entered, this, [this] {
        // Set at once, ahead of the queued signal, so a view that reads the property on that
        // signal finds it true unless the state has been left meanwhile.
        m_carModelAvailable = true;
        QMetaObject::invokeMethod(this, &Vyx5FilterController::stateCarModelAvailable, Qt::QueuedConnection);
    });
    connect(carModelAvailableState, &QState::exited, this, [this] { m_carModelAvailable = false; });
    connect(makeSelectedState, &QState::entered, this, &Vyx5FilterController::stateMakeSelected, Qt::QueuedConnection);
    connect(fuelTypeSelectedState, &QState::entered, this, &Vyx5FilterController::stateFuelTypeSelected,
            Qt::QueuedConnection);
    connect(exitSession, &QState::entered, this, &Vyx5FilterController::stateExitSession, Qt::QueuedConnection);

    m_stateMachine.setInitialState(initial);
    // The machine enters initial only when the event loop runs; a signal emitted before that moves
    // nothing.
    m_stateMachine.start();
}

// This and the following getters lend the list as its base type; the controller keeps ownership.
Vyx5SqlQueryModel *Vyx5FilterController::makeModel() const
{
    return m_makeModel;
}

Vyx5SqlQueryModel *Vyx5FilterController::fuelTypeModel() const
{
    return m_fuelTypeModel;
}

Vyx5SqlQueryModel *Vyx5FilterController::seriesModel() const
{
    return m_seriesModel;
}

Vyx5SqlQueryModel *Vyx5FilterController::engineCodeModel() const
{
    return m_engineCodeModel;
}

Vyx5SqlQueryModel *Vyx5FilterController::kwModel() const
{
    return m_kwModel;
}

Vyx5SqlQueryModel *Vyx5FilterController::ccmModel() const
{
    return m_ccmModel;
}

Vyx5SqlQueryModel *Vyx5FilterController::shortNameModel() const
{
    return m_shortNameModel;
}

Vyx5SqlQueryModel *Vyx5FilterController::carModel() const
{
    return m_carModel;
}

bool Vyx5FilterController::isCarModelAvailable()
{
    return m_carModelAvailable;
}

void Vyx5FilterController::clearLists(std::initializer_list<Vyx5SqlQueryModel *> lists)
{
    for (Vyx5SqlQueryModel *list : lists)
        list->clear();
}

// Sets the values the statements read as "any": null for Coalesce, below 0 for the Case tests. It
// refills nothing, so callers must refill or clear the lists themselves.
void Vyx5FilterController::clearAnyFilters()
{
    m_engineCode = QVariant();
    m_shortName = QVariant();
    m_kw = -1;
    m_ccm = -1;
}

// Reverses Vyx5FuelTypeModel::data, for example "Diesel" back to "D". The two classes have
// separate translation contexts; if a word differs between them, the lookup finds nothing and
// handleFuelType rejects the row.
QString Vyx5FilterController::fuelLetter(const QString &word) const
{
    // The list shows translated words; these must translate alike.
    const std::pair<QString, const char *> letters[]
        = {{tr("Benzin"), "B"}, {tr("Diesel"), "D"}, {tr("Hybrid"), "H"}, {tr("Elektro"), "E"}, {tr("Gas"), "G"}};
    for (const auto &[text, letter] : letters) {
        if (text == word)
            return QLatin1String(letter);
    }
    return {};
}

// Passes the other three optional filters but not the engine code itself, so the list keeps
// offering the alternatives to the current pick. The next three functions leave out their own
// filter in the same way.
void Vyx5FilterController::refillEngineCodes()
{
    m_engineCodeModel->update(m_makeId, m_afs, m_fuelType, m_seriesId, m_kw, m_ccm, m_shortName);
}

void Vyx5FilterController::refillKw()
{
    m_kwModel->update(m_makeId, m_afs, m_fuelType, m_seriesId, m_engineCode, m_ccm, m_shortName);
}

void Vyx5FilterController::refillCcm()
{
    m_ccmModel->update(m_makeId, m_afs, m_fuelType, m_seriesId, m_engineCode, m_kw, m_shortName);
}

void Vyx5FilterController::refillShortNames()
{
    m_shortNameModel->update(m_makeId, m_afs, m_fuelType, m_seriesId, m_engineCode, m_kw, m_ccm);
}

void Vyx5FilterController::refillCars()
{
    m_carModel->update(m_makeId, m_afs, m_fuelType, m_seriesId, m_engineCode, m_kw, m_ccm, m_shortName);
}

// Only the make list is refilled here; other lists see the new value through m_afs at their next
// refill.
void Vyx5FilterController::handleAFS(int val)
{
    if (val == m_afs)
        return;
    m_makeModel->update(QLatin1Char('A'), val);
    m_afs = val;
}

// The argument is a row of the make list, not a database id; the id is read from that row.
void Vyx5FilterController::handleMake(int id)
{
    bool ok = false;
    const int makeId = m_makeModel->data(id, QStringLiteral("id")).toInt(&ok);
    if (!ok) {
        qDebug().noquote().nospace() << "ERROR " << Q_FUNC_INFO << ": invalid id " << id;
        // Forgetting the make lets the next valid pick pass the comparison below, even if it is
        // the make chosen before.
        m_makeId = -1;
        return;
    }
    // Picking the same make again must not throw away the later choices.
    if (makeId == m_makeId)
        return;
    m_makeId = makeId;
    m_fuelTypeModel->update(m_makeId, m_afs);
    clearLists({m_seriesModel, m_engineCodeModel, m_kwModel, m_ccmModel, m_shortNameModel, m_carModel});
    m_seriesId = -1;
    clearAnyFilters();
    emit makeSelected();
}

void Vyx5FilterController::handleFuelType(int row)
{
    // The list returns translated words even for the "fuel_type" role, while the statements
    // compare letters, so the word is mapped back first. An unknown word leaves the previous
    // choice and lists as they are.
    const QString letter = fuelLetter(m_fuelTypeModel->data(row, QStringLiteral("fuel_type")).toString());
    if (letter.isEmpty()) {
        qDebug().noquote().nospace() << "ERROR " << Q_FUNC_INFO << ": invalid fuelType at row " << row;
        return;
    }
    m_fuelType = letter;
    m_seriesModel->update(m_makeId, m_afs, m_fuelType);
    clearLists({m_engineCodeModel, m_kwModel, m_ccmModel, m_shortNameModel, m_carModel});
    clearAnyFilters();
    emit fuelTypeSelected();
}

void Vyx5FilterController::handleSeries(int id)
{
    bool ok = false;
    const int seriesId = m_seriesModel->data(id, QStringLiteral("id")).toInt(&ok);
    if (!ok) {
        qDebug().noquote().nospace() << "ERROR " << Q_FUNC_INFO << ": invalid series id at row " << id;
        m_seriesId = -1;
        return;
    }
    m_seriesId = seriesId;
    // Must come before the refills, or an engine code or power chosen for the previous series
    // would narrow the new lists. The order of the refills themselves is free, as none reads
    // another's rows.
    clearAnyFilters();
    refillEngineCodes();
    refillKw();
    refillCcm();
    refillShortNames();
    refillCars();
    emit carModelAvailable();
}

// Its own list is not refilled: that query does not depend on the engine code, so the rows would
// be the same.
void Vyx5FilterController::handleEngineCode(int id)
{
    const QVariant value = m_engineCodeModel->data(id, QStringLiteral("engine_code"));
    if (!value.isValid()) {
        qDebug().noquote().nospace() << "ERROR " << Q_FUNC_INFO << ": invalid engine code at row " << id;
        return;
    }
    m_engineCode = value.toString() == kAny ? QVariant() : value;
    refillKw();
    refillCcm();
    refillShortNames();
    refillCars();
}

void Vyx5FilterController::handleKw(int id)
{
    bool ok = false;
    const int kw = m_kwModel->data(id, QStringLiteral("kw")).toInt(&ok);
    // "-" is no number, so the conversion fails and gives -1, any power; "110" gives 110. An
    // invalid row also ends up as -1, without a log line.
    m_kw = ok ? kw : -1;
    refillEngineCodes();
    refillCcm();
    refillShortNames();
    refillCars();
}

void Vyx5FilterController::handleCcm(int id)
{
    bool ok = false;
    const int ccm = m_ccmModel->data(id, QStringLiteral("ccm")).toInt(&ok);
    m_ccm = ok ? ccm : -1;
    refillEngineCodes();
    refillKw();
    refillShortNames();
    refillCars();
}

void Vyx5FilterController::handleShortName(int id)
{
    const QVariant value = m_shortNameModel->data(id, QStringLiteral("name"));
    if (!value.isValid()) {
        qDebug().noquote().nospace() << "ERROR " << Q_FUNC_INFO << ": invalid short name at row " << id;
        return;
    }
    m_shortName = value.toString() == kAny ? QVariant() : value;
    refillEngineCodes();
    refillKw();
    refillCcm();
    refillCars();
}

// The values go into the filters unchecked by any list, so fuelType must be the database letter
// such as "D", not the shown word, and -1 or null stands for an open optional filter. The make,
// fuel type and series lists keep their rows.
void Vyx5FilterController::handleAsanetworkCarData(int makeId, int seriesId, QVariant fuelType, int kw, int ccm,
                                                   int hasAfs, QVariant engineCode)
{
    m_shortName = QVariant();
    m_makeId = makeId;
    m_seriesId = seriesId;
    m_fuelType = fuelType;
    m_kw = kw;
    m_ccm = ccm;
    m_engineCode = engineCode;
    m_afs = hasAfs;
    // A failed run keeps a list's rows, so emptying first prevents rows of the previous vehicle
    // from staying behind.
    clearLists({m_engineCodeModel, m_kwModel, m_ccmModel, m_shortNameModel, m_carModel});
    refillEngineCodes();
    refillKw();
    refillCcm();
    refillCars();
}

void Vyx5FilterController::reset()
{
    m_afs = -1;
    m_makeId = -1;
    m_seriesId = -1;
    m_fuelType = QVariant();
    clearAnyFilters();
    // Cleared first because a failed update would otherwise leave the makes of the old AFS choice.
    m_makeModel->clear();
    m_makeModel->update(QLatin1Char('A'), m_afs);
    clearLists(
        {m_fuelTypeModel, m_seriesModel, m_engineCodeModel, m_kwModel, m_ccmModel, m_shortNameModel, m_carModel});
    // In the initial state this signal has no transition, so a reset before any make was selected
    // does not announce stateExitSession.
    emit exitingSession();
}
