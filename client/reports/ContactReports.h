#pragma once

#include <QByteArray>
#include <QVariantList>

class QWidget;

namespace vm {
class Dataset;
class DataSource;
class MemData;
namespace report {
class DBPipeline;
class Report;
} // namespace report
} // namespace vm

namespace client {

// The report types the client knows; every type but the list prints the address cards.
inline constexpr int ContactListReportType = 1;
inline constexpr int AddressCardReportType = 2;

// The built-in layouts, printed while no default template exists and the seeds of new templates.
void BuildContactListLayout(vm::report::Report& report);
void BuildAddressCardLayout(vm::report::Report& report);

// Replaces the report's layout with the template; a template the engine refuses throws and leaves the layout.
void LoadReportTemplate(vm::report::Report& report, const QByteArray& bytes);

// Prints the report to the screen with the type's default template when the database holds one (the first row the
// query returns); otherwise with the layout the report holds. query is a scratch query on the connection.
void PrintWithDefaultTemplate(QWidget* parent, vm::Dataset* query, int reportTypeId, vm::report::Report& report);

// Refills the card table from the contact list in its order, one card per contact; the current contact and the
// list's display stay as they were, also on failure. An empty list leaves an empty card table.
void FillAddressCards(vm::Dataset* contacts, vm::MemData* cards);

// The statement that reads the selected contacts, the keys in the given order.
QString SelectedRowsSql(const QVariantList& keys);

// Prints the report over the selected rows' source and switches the pipeline back to listSource, also on failure.
void PrintOnSource(QWidget* parent, vm::report::Report& report, vm::report::DBPipeline* pipeline,
                   vm::DataSource* printSource, vm::DataSource* listSource);

} // namespace client
