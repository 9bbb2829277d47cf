#pragma once

#include <QList>
#include <QString>

class QSqlDatabase;

// Made-up contacts for the demo and the benchmarks, so both show the same directory.
namespace tools {

struct SampleGroup {
    QString name;
    QString parent; // empty for a top-level group
};

// The groups the sample adds, parents before their subgroups, in the order of their SortNum.
const QList<SampleGroup>& sampleGroups();

// Adds the sample groups, `contacts` made-up contacts spread evenly over them (contact i in group i mod the number
// of groups), and a diary entry for today to an open database made from sql/sqlite.sql. The same count gives the
// same contacts, except that the birthdays of every twentieth contact fall in the coming week of
// vm::Clock::today(). One transaction: on failure nothing is added and error tells why.
bool addSampleData(const QSqlDatabase& db, int contacts, QString* error = nullptr);

} // namespace tools
