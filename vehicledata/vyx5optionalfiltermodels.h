#pragma once
// The four optional filters of a chosen series, each narrowed by the other
// three: engine code, power (kW), displacement (ccm) and model short name.
// Each lists its distinct non-empty values under "-" (no filter); numbers
// below 0 and null values of the other filters mean any value. A failed run
// keeps the rows.

#include "leadingdashrow.h"
#include "preparedstatement.h"

class Vyx5EngineCodeModel : public Vyx5SqlQueryModel {
    Q_OBJECT

public:
    Vyx5EngineCodeModel(QSqlDatabase db, QObject *parent = nullptr);
    ~Vyx5EngineCodeModel() override = default;

    Q_INVOKABLE void update(int makeId, int hasAFS, QVariant fuelType, int seriesId, int kw, int ccm,
                            QVariant shortName);

    VYX_LEADING_DASH_ROW("engine_code")

private:
    PreparedStatement m_statement;
};

class Vyx5KwModel : public Vyx5SqlQueryModel {
    Q_OBJECT

public:
    Vyx5KwModel(QSqlDatabase db, QObject *parent = nullptr);
    ~Vyx5KwModel() override = default;

    Q_INVOKABLE void update(int makeId, int hasAFS, QVariant fuelType, int seriesId, QVariant engineCode, int ccm,
                            QVariant shortName);

    VYX_LEADING_DASH_ROW("kw")

private:
    PreparedStatement m_statement;
};

class Vyx5CcmModel : public Vyx5SqlQueryModel {
    Q_OBJECT

public:
    Vyx5CcmModel(QSqlDatabase db, QObject *parent = nullptr);
    ~Vyx5CcmModel() override = default;

    Q_INVOKABLE void update(int makeId, int hasAFS, QVariant fuelType, int seriesId, QVariant engineCode, int kw,
                            QVariant shortName);

    VYX_LEADING_DASH_ROW("ccm")

private:
    PreparedStatement m_statement;
};

class Vyx5ShortNameModel : public Vyx5SqlQueryModel {
    Q_OBJECT

public:
    Vyx5ShortNameModel(QSqlDatabase db, QObject *parent = nullptr);
    ~Vyx5ShortNameModel() override = default;

    Q_INVOKABLE void update(int makeId, int hasAFS, QVariant fuelType, int seriesId, QVariant engineCode, int kw,
                            int ccm);

    VYX_LEADING_DASH_ROW("name")

private:
    PreparedStatement m_statement;
};
