/*
 * Has views re-read the one row that follows a newly fetched block: after rows 0 to 254 are
 * announced, row 255.
 */
#include "leadingdashrow.h"

namespace vyx::filter {

void refreshRowAfterInserts(Vyx5SqlQueryModel *model)
{
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [model](const QModelIndex &, int, int last) {
        const QModelIndex shifted = model->index(last + 1, 0);
        if (shifted.isValid())
            emit model->dataChanged(shifted, shifted);
    });
}

} // namespace vyx::filter
