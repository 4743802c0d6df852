#pragma once
// The run of a list model's query: every run executes a fresh query and hands
// it to the model, since the model keeps reading rows through the query it
// was given (re-preparing that one would empty the list under the view).

class QSqlQuery;
class Vyx5SqlQueryModel;

namespace vyx::sql {

// Executes the prepared, bound query; on success shows its rows in model,
// on failure writes one debug line of signature and the driver's error text
// and leaves the model as it was.
bool runInto(Vyx5SqlQueryModel &model, QSqlQuery &query, const char *signature);

} // namespace vyx::sql
