#pragma once
// The optional filter lists offer "-" (no filter) before the query's rows:
// row 0 reads "-" in every role and column, row r the query's row r - 1,
// column 0. They report at least one column, because QSqlQueryModel reports
// none after clear() and "-" must stay readable then. Their one role is named
// after their column from construction on: a view reads a model's role names
// once, when it meets the model, which may be before the first query.

#include "vyx5sqlquerymodel.h"

namespace vyx::filter {

inline int dashRowCount(const Vyx5SqlQueryModel &model, const QModelIndex &parent)
{
    return parent.isValid() ? 0 : model.Vyx5SqlQueryModel::rowCount(parent) + 1;
}

inline int dashColumnCount(const Vyx5SqlQueryModel &model, const QModelIndex &parent)
{
    return parent.isValid() ? 0 : qMax(1, model.Vyx5SqlQueryModel::columnCount(parent));
}

inline QVariant dashData(const Vyx5SqlQueryModel &model, const QModelIndex &index, int role)
{
    if (index.model() != &model || !index.isValid())
        return {};
    if (index.row() == 0)
        return QStringLiteral("-");
    return model.Vyx5SqlQueryModel::data(model.index(index.row() - 1, 0), role);
}

// QSqlQueryModel announces the rows it fetches at the query's positions, one
// above where the list shows them; the row after the announced ones is then
// one a view still shows with the value it had before. Tells views to read
// it again.
void refreshRowAfterInserts(Vyx5SqlQueryModel *model);

} // namespace vyx::filter

// The overrides of one "-" list class whose query selects `column`.
#define VYX_LEADING_DASH_ROW(column)                                                                                   \
    QHash<int, QByteArray> roleNames() const override                                                                  \
    {                                                                                                                  \
        return {{Qt::UserRole, QByteArrayLiteral(column)}};                                                            \
    }                                                                                                                  \
    int rowCount(const QModelIndex &parent = QModelIndex()) const override                                             \
    {                                                                                                                  \
        return vyx::filter::dashRowCount(*this, parent);                                                               \
    }                                                                                                                  \
    int columnCount(const QModelIndex &parent = QModelIndex()) const override                                          \
    {                                                                                                                  \
        return vyx::filter::dashColumnCount(*this, parent);                                                            \
    }                                                                                                                  \
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override                                 \
    {                                                                                                                  \
        return vyx::filter::dashData(*this, index, role);                                                              \
    }                                                                                                                  \
    using Vyx5SqlQueryModel::data;
