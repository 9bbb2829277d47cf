/*
 * Builds a one-column report fixture: it fills an in-memory table with rows named from a prefix,
 * connects it through a data source and pipeline, then adds bands. The members are declared in the
 * order they are wired, so each pointer refers to a member constructed before it.
 */
#pragma once

#include "platform/data/DataSource.h"
#include "platform/data/MemData.h"
#include "platform/report/Report.h"

// A list report over an in-memory table of names: a title, a page header, a detail of 20 mm per row, a footer
// with page number and count, and a summary. A4 portrait with 10 mm margins.
struct SampleReport {
    vm::MemData table;
    vm::DataSource source{&table};
    vm::report::DBPipeline pipeline{QStringLiteral("ppDBPipeline1")};
    vm::report::Report report;

    // With rows 3 and the default prefix, the names are "r1", "r2" and "r3". Zero rows leaves the
    // table empty.
    explicit SampleReport(int rows, const QString& prefix = QStringLiteral("r")) {
        table.addField(QStringLiteral("Name"), vm::FieldType::Text, 50);
        table.open();
        for (int i = 1; i <= rows; ++i) {
            table.append();
            table.fieldByName(QStringLiteral("Name"))->setAsString(prefix + QString::number(i));
            // Each row is appended, given its name and posted before the next one starts.
            table.post();
        }
        pipeline.setDataSource(&source);
        using namespace vm::report;
        report.setDataPipeline(&pipeline);
        // Lengths are in thousandths of a millimetre: 10000 is the 10 mm margin and 20000 the 20
        // mm detail band.
        report.setMargins(10000, 10000, 10000, 10000);
        label(report.addBand(BandKind::Title, 20000), QStringLiteral("TITLE"));
        label(report.addBand(BandKind::Header, 10000), QStringLiteral("HEAD"));
        Band* detail = report.addBand(BandKind::Detail, 20000);
        auto* name = detail->add<DBText>();
        name->setAutoSize(false);
        name->setDataField(QStringLiteral("Name"));
        name->setBounds(0, 0, 40000, 5000);
        Band* footer = report.addBand(BandKind::Footer, 10000);
        auto* no = footer->add<SystemVariable>();
        no->setAutoSize(false);
        no->setVarType(SystemVariableType::PageNo);
        no->setBounds(0, 0, 20000, 5000);
        auto* count = footer->add<SystemVariable>();
        count->setAutoSize(false);
        count->setVarType(SystemVariableType::PageCount);
        // The page count starts at 30 mm. The page number box is 20 mm wide, so the two do not
        // overlap.
        count->setBounds(30000, 0, 20000, 5000);
        label(report.addBand(BandKind::Summary, 30000), QStringLiteral("SUM"));
    }

    // Adds a 60 × 5 mm label at the band's top-left corner with the given caption. It is used for
    // the title, header and summary bands.
    static void label(vm::report::Band* band, const QString& text) {
        auto* l = band->add<vm::report::Label>();
        l->setAutoSize(false);
        l->setBounds(0, 0, 60000, 5000);
        l->setCaption(text);
    }
};
